#include "library/AnalyticsManager.h"

#include "platform/AppContext.h"
#include "platform/UserDefaults.h"

AnalyticsManager& AnalyticsManager::shared() { return AppContext::current().shared<AnalyticsManager>(); }

AnalyticsManager::AnalyticsManager() = default;
AnalyticsManager::~AnalyticsManager() = default;

bool AnalyticsManager::isOptedOut() const { return AppContext::current().defaults().boolValue(kOptOutKey).value_or(false); }

void AnalyticsManager::setOptedOut(bool optedOut)
{
    UserDefaults& defaults = AppContext::current().defaults();
    defaults.setBool(kOptOutKey, optedOut);
    defaults.remove(kLastPingKey);
}

void AnalyticsManager::pingIfNeeded()
{
    // No usage-ping endpoint is configured in this build: nothing is sent.
}
