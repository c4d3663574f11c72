#include "panels/MenuStyleManager.h"

#include "platform/AppContext.h"
#include "platform/UserDefaults.h"

MenuStyleManager& MenuStyleManager::shared() { return AppContext::current().shared<MenuStyleManager>(); }

MenuStyleManager::MenuStyleManager()
{
    // Only the glass style's own text selects it; anything else is classic.
    if (AppContext::current().defaults().string(kStyleKey) == OrvellaMenuStyles::rawValue(OrvellaMenuStyle::liquidGlass))
        style_ = OrvellaMenuStyle::liquidGlass;
}

MenuStyleManager::~MenuStyleManager() = default;

void MenuStyleManager::setStyle(OrvellaMenuStyle style)
{
    if (style == style_)
        return;
    style_ = style;
    AppContext::current().defaults().setString(kStyleKey, OrvellaMenuStyles::rawValue(style_));
    Q_EMIT styleChanged(style_);
}
