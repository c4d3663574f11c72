#include "support/XvfbServer.h"

#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

XvfbServer::XvfbServer(int width, int height)
    : width_(width)
    , height_(height)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        failure_ = QStringLiteral("Xvfb is not installed");
        return;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        failure_ = QStringLiteral("no pipe");
        return;
    }
    ChildProcess::Options options;
    options.arguments = {
        QStringLiteral("Xvfb"),      QStringLiteral("-displayfd"), QString::number(fds[1]),
        QStringLiteral("-screen"),   QStringLiteral("0"),          QStringLiteral("%1x%2x24").arg(width).arg(height),
        QStringLiteral("-nolisten"), QStringLiteral("tcp"),        QStringLiteral("-noreset")};
    options.passFd = fds[1];
    process_ = std::make_unique<ChildProcess>(options);
    ::close(fds[1]);
    const auto line = readLineFrom(fds[0], std::chrono::seconds(15));
    ::close(fds[0]);
    if (!line || line->trimmed().isEmpty()) {
        failure_ = QStringLiteral("Xvfb did not report a display");
        process_.reset();
        return;
    }
    display_ = QLatin1Char(':') + QString::fromLatin1(line->trimmed());
}
