#pragma once

#include <QObject>

class Updater;

// Holds the software-update component, starts one background check shortly
// after launch and forwards the user's update checks. GUI thread only.
class UpdaterManager : public QObject {
    Q_OBJECT
public:
    static constexpr double kBackgroundCheckDelay = 2.0;

    static UpdaterManager& shared();
    UpdaterManager();
    ~UpdaterManager() override;

    // A check that the user asked for; the sender is passed on as it came.
    void checkForUpdates(QObject* sender = nullptr);

private:
    Updater* const controller_; // the platform's; lives as long as the process
};
