#include "panels/WidgetManager.h"

#include "platform/AppContext.h"
#include "platform/UserDefaults.h"

WidgetManager& WidgetManager::shared() { return AppContext::current().shared<WidgetManager>(); }

WidgetManager::WidgetManager()
    : isEnabled_(AppContext::current().defaults().boolValue(kEnabledKey).value_or(false))
{
}

WidgetManager::~WidgetManager() = default;

void WidgetManager::setEnabled(bool enabled)
{
    isEnabled_ = enabled;
    AppContext::current().defaults().setBool(kEnabledKey, enabled);
    Q_EMIT isEnabledChanged(enabled);
}

void WidgetManager::restoreIfNeeded()
{
    // The widget window itself is not part of this build yet: there is
    // nothing to reopen.
}
