#include "support/DbusSession.h"

#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

DbusSession::DbusSession()
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
        failure_ = QStringLiteral("dbus-daemon is not installed");
        return;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        failure_ = QStringLiteral("no pipe");
        return;
    }
    ChildProcess::Options options;
    options.arguments = {QStringLiteral("dbus-daemon"), QStringLiteral("--session"), QStringLiteral("--nofork"),
                         QStringLiteral("--nopidfile"), QStringLiteral("--print-address=%1").arg(fds[1])};
    options.passFd = fds[1];
    process_ = std::make_unique<ChildProcess>(options);
    ::close(fds[1]);
    const auto line = readLineFrom(fds[0], std::chrono::seconds(15));
    ::close(fds[0]);
    if (!line || line->trimmed().isEmpty()) {
        failure_ = QStringLiteral("dbus-daemon did not report an address");
        process_.reset();
        return;
    }
    address_ = QString::fromLatin1(line->trimmed());
}
