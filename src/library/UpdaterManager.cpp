#include "library/UpdaterManager.h"

#include "platform/AppContext.h"

UpdaterManager& UpdaterManager::shared() { return AppContext::current().shared<UpdaterManager>(); }

// There is no update component in this build: nothing is checked, and
// nothing is ever downloaded or run.
UpdaterManager::UpdaterManager() = default;
UpdaterManager::~UpdaterManager() = default;

void UpdaterManager::checkForUpdates(QObject*) {}
