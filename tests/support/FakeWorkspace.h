#pragma once

#include "platform/Workspace.h"

#include <QSet>
#include <QStringList>

class FakeWorkspace final : public Workspace {
    Q_OBJECT
public:
    bool isRunning(const QString& bundleId) const override { return running_.contains(bundleId); }
    bool open(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }

    // Changes the running state and emits the launch or quit event.
    void launch(const QString& bundleId);
    void quit(const QString& bundleId);
    // Changes the state without an event.
    void setRunning(const QString& bundleId, bool running);

    QList<QUrl> opened;

private:
    QSet<QString> running_;
};
