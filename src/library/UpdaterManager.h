#pragma once

#include <QObject>

// Holds the software-update component and forwards the user's update checks.
// GUI thread only.
class UpdaterManager : public QObject {
    Q_OBJECT
public:
    static UpdaterManager& shared();
    UpdaterManager();
    ~UpdaterManager() override;

    // A check that the user asked for; the sender is passed on as it came.
    void checkForUpdates(QObject* sender = nullptr);
};
