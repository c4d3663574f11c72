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

// The log's own folder, made private when we create it. A symlink in its
// place is not followed; -1 when the entry has to be dropped.
int openFolder(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    QDir().mkpath(QFileInfo(folder).absolutePath());
    const bool created = ::mkdir(name.constData(), 0700) == 0;
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (created)
        ::fchmod(fd, 0700);
    return fd;
}

// Opens the log for appending, refusing anything but the user's own regular
// file. Never waits: a FIFO or a device at that name fails or is refused at
// once. -1 when the entry has to be dropped.
int openOwnedFile(int folder, const char* name, struct stat* info)
{
    const int fd = ::openat(folder, name, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0)
        return -1;
    if (::fstat(fd, info) != 0 || !S_ISREG(info->st_mode) || info->st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

DebugLog::DebugLog(QString path, std::shared_ptr<const Clock> clock)
    : path_(std::move(path))
    , clock_(std::move(clock))
{}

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
    const QFileInfo info(path_);
    const QByteArray name = QFile::encodeName(info.fileName());
    const QByteArray older = name + ".1";

    std::lock_guard lock(writeLock());
    const Descriptor folder{openFolder(info.absolutePath())};
    if (folder.fd < 0)
        return;
    struct stat file {};
    Descriptor log{openOwnedFile(folder.fd, name.constData(), &file)};
    if (log.fd < 0)
        return;
    if (file.st_size >= kRotateBytes) {
        if (::renameat(folder.fd, name.constData(), folder.fd, older.constData()) == 0) {
            ::close(log.fd);
            log.fd = openOwnedFile(folder.fd, name.constData(), &file);
            if (log.fd < 0)
                return;
        } else if (::ftruncate(log.fd, 0) != 0) {
            // Neither moved nor emptied: better one entry lost than an endless file.
            return;
        }
    }
    // One write per entry keeps an entry whole even beside other processes.
    const ssize_t written = ::write(log.fd, bytes.constData(), size_t(bytes.size()));
    (void)written;
}

void DebugLog::enqueue(const QString& message)
{
    std::call_once(queueOnce_,
                   [this] { queue_ = std::make_unique<SerialQueue>(QStringLiteral("com.quillfen.orvella.dlog")); });
    // Take the time now, not when the queue gets to it.
    const QDateTime when = clock_->wallNow();
    queue_->async([this, when, message] { appendAt(when, QString(), message); });
}

void DebugLog::drain()
{
    if (queue_)
        queue_->drain();
}
