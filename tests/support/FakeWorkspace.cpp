#include "support/FakeWorkspace.h"

void FakeWorkspace::launch(const QString& bundleId)
{
    running_.insert(bundleId);
    Q_EMIT applicationLaunched(bundleId);
}

void FakeWorkspace::quit(const QString& bundleId)
{
    running_.remove(bundleId);
    Q_EMIT applicationTerminated(bundleId);
}

void FakeWorkspace::setRunning(const QString& bundleId, bool running)
{
    if (running)
        running_.insert(bundleId);
    else
        running_.remove(bundleId);
}
