#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

// Running applications, their launch and quit, and opening addresses.
// Applications are named by the behaviour's bundle identifiers
// ("com.spotify.client", "com.apple.Music").
class Workspace : public QObject {
    Q_OBJECT
public:
    ~Workspace() override = default;

    virtual bool isRunning(const QString& bundleId) const = 0;
    // True when something took the address; the callers never rely on it.
    virtual bool open(const QUrl& url) = 0;

Q_SIGNALS:
    // Emitted on the GUI thread.
    void applicationLaunched(const QString& bundleId);
    void applicationTerminated(const QString& bundleId);
};

// No players known: nothing runs, and addresses go to the desktop's opener.
class StandinWorkspace final : public Workspace {
    Q_OBJECT
public:
    bool isRunning(const QString& bundleId) const override;
    bool open(const QUrl& url) override;
};
