#pragma once

#include <QObject>

// The software-update component: started once, then asked for background
// and user-initiated checks. Its feed, signing and schedule are its own.
class Updater {
public:
    virtual ~Updater() = default;

    virtual void startUpdater() = 0;
    virtual void checkForUpdatesInBackground() = 0;
    virtual void checkForUpdates(QObject* sender) = 0;
};

// Updates come through the system's packages here: this stand-in never
// fetches, downloads or runs anything.
class StandinUpdater final : public Updater {
public:
    void startUpdater() override {}
    void checkForUpdatesInBackground() override {}
    void checkForUpdates(QObject*) override {}
};
