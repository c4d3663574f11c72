#include "platform/DebugLog.h"

#include "platform/Clock.h"
#include "platform/SerialQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One lock for every writer in the process, so entries never interleave and
// rotation never races an append.
std::mutex& writeLock()
{
    static std::mutex lock;
    return lock;
}

// Opens the log for appending, refusing anything but the user's own regular
// file; -1 when the entry has to be dropped.
int openOwnedFile(const QByteArray& path, struct stat* info)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (::fstat(fd, info) != 0 || !S_ISREG(info->st_mode) || info->st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

DebugLog::DebugLog(QString path, std::shared_ptr<const Clock> clock)
    : path_(std::move(path))
    , clock_(std::move(clock))
{
}

DebugLog::~DebugLog() { drain(); }

QString DebugLog::defaultPath()
{
    // XDG state folder; Qt 6.4 has no name for it yet.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/orvella/debug.log");
}

QByteArray DebugLog::formatEntry(const QDateTime& when, const QString& tag, const QString& message)
{
    QString entry;
    entry.reserve(message.size() + tag.size() + 32);
    entry += QLatin1Char('[');
    entry += when.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    entry += QLatin1String(" +0000] ");
    if (!tag.isEmpty()) {
        entry += tag;
        entry += QLatin1String(": ");
    }
    entry += message;
    entry += QLatin1Char('\n');
    return entry.toUtf8();
}

void DebugLog::append(const QString& tag, const QString& message) { appendAt(clock_->wallNow(), tag, message); }

void DebugLog::appendAt(const QDateTime& when, const QString& tag, const QString& message)
{
    const QByteArray bytes = formatEntry(when, tag, message);
    const QByteArray file = QFile::encodeName(path_);
    const QByteArray folder = QFile::encodeName(QFileInfo(path_).absolutePath());

    std::lock_guard lock(writeLock());
    if (!QFileInfo::exists(QFileInfo(path_).absolutePath())) {
        QDir().mkpath(QFileInfo(path_).absolutePath());
        ::chmod(folder.constData(), 0700);
    }
    struct stat info {};
    int fd = openOwnedFile(file, &info);
    if (fd < 0)
        return;
    if (info.st_size >= kRotateBytes) {
        ::close(fd);
        const QByteArray older = file + ".1";
        if (::rename(file.constData(), older.constData()) != 0)
            return;
        fd = openOwnedFile(file, &info);
        if (fd < 0)
            return;
    }
    // One write per entry keeps an entry whole even beside other processes.
    const ssize_t written = ::write(fd, bytes.constData(), size_t(bytes.size()));
    (void)written;
    ::close(fd);
}

void DebugLog::enqueue(const QString& message)
{
    std::call_once(queueOnce_, [this] { queue_ = std::make_unique<SerialQueue>(QStringLiteral("com.quillfen.orvella.dlog")); });
    // Take the time now, not when the queue gets to it.
    const QDateTime when = clock_->wallNow();
    queue_->async([this, when, message] {
        appendAt(when, QString(), message);
    });
}

void DebugLog::drain()
{
    if (queue_)
        queue_->drain();
}
