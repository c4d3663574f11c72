#pragma once

#include "platform/Updater.h"

#include <QList>

// Counts what the program asks of the update component.
class FakeUpdater final : public Updater {
public:
    void startUpdater() override { ++starts; }
    void checkForUpdatesInBackground() override { ++backgroundChecks; }
    void checkForUpdates(QObject* sender) override { userCheckSenders.append(sender); }

    int starts = 0;
    int backgroundChecks = 0;
    QList<QObject*> userCheckSenders;
};
