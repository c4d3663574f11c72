#include "support/DbusSession.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray busConfig(const QString& socketDir, const QString& serviceDir)
{
    return QByteArrayLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig>\n"
                             "  <type>session</type>\n"
                             "  <keep_umask/>\n"
                             "  <listen>unix:dir=")
        + socketDir.toUtf8().toPercentEncoding("/")
        + QByteArrayLiteral("</listen>\n"
                            "  <auth>EXTERNAL</auth>\n"
                            "  <servicedir>")
        + serviceDir.toUtf8()
        + QByteArrayLiteral("</servicedir>\n"
                            "  <policy context=\"default\">\n"
                            "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                            "    <allow eavesdrop=\"true\"/>\n"
                            "    <allow own=\"*\"/>\n"
                            "  </policy>\n"
                            "</busconfig>\n");
}

} // namespace

QString DbusSession::serviceDirectory() const { return folder_.filePath(QStringLiteral("services")); }

DbusSession::DbusSession()
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
        failure_ = QStringLiteral("dbus-daemon is not installed");
        return;
    }
    if (!folder_.isValid() || !QDir(folder_.path()).mkpath(QStringLiteral("services"))) {
        failure_ = QStringLiteral("no folder for the bus");
        return;
    }
    const QString configPath = folder_.filePath(QStringLiteral("session.conf"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly) || config.write(busConfig(folder_.path(), serviceDirectory())) < 0) {
        failure_ = QStringLiteral("cannot write the bus config");
        return;
    }
    config.close();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        failure_ = QStringLiteral("no pipe");
        return;
    }
    ChildProcess::Options options;
    options.arguments = {QStringLiteral("dbus-daemon"), QStringLiteral("--config-file=") + configPath,
                         QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                         QStringLiteral("--print-address=%1").arg(fds[1])};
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
