#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QMessageBox;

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
// fetches, downloads or runs anything. A user's check answers with a small
// message saying so.
class StandinUpdater final : public Updater {
public:
    static inline const QString kMessage = QStringLiteral(
        "This build of Orvella is updated through its packages, or by building a newer version from its sources.");

    ~StandinUpdater() override;

    void startUpdater() override {}
    void checkForUpdatesInBackground() override {}
    // Shows the message (the one already open comes to the front).
    void checkForUpdates(QObject* sender) override;
    QMessageBox* message() const;

private:
    QPointer<QMessageBox> message_;
};
