#include "platform/SingleInstance.h"

#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <cstdio>

SingleInstance::SingleInstance(std::unique_ptr<QLockFile> lock)
    : lock_(std::move(lock))
{}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return runtime + QStringLiteral("/orvella.lock");
    return QFileInfo(UserDefaults::defaultPath()).absolutePath() + QStringLiteral("/orvella.lock");
}

std::unique_ptr<SingleInstance> SingleInstance::claim()
{
    const QString path = lockPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto lock = std::make_unique<QLockFile>(path);
    // Held as long as the holder lives; a holder that died leaves a stale lock
    // that the next start takes over.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return std::unique_ptr<SingleInstance>(new SingleInstance(std::move(lock)));
    if (lock->error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString app;
        lock->getLockInfo(&pid, &host, &app);
        std::fprintf(stderr, "Orvella is already running (process %lld); this start ends here.\n",
                     static_cast<long long>(pid));
        return nullptr;
    }
    return std::unique_ptr<SingleInstance>(new SingleInstance(nullptr));
}
