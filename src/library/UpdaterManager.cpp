#include "library/UpdaterManager.h"

#include "platform/AppContext.h"
#include "platform/Updater.h"

UpdaterManager& UpdaterManager::shared() { return AppContext::current().shared<UpdaterManager>(); }

UpdaterManager::UpdaterManager()
    : controller_(AppContext::current().platform().updater.get())
{
    controller_->startUpdater();
    AppContext::current().scheduler().after(kBackgroundCheckDelay, this,
                                            [this] { controller_->checkForUpdatesInBackground(); });
}

UpdaterManager::~UpdaterManager() = default;

void UpdaterManager::checkForUpdates(QObject* sender) { controller_->checkForUpdates(sender); }
