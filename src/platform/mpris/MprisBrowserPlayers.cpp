#include "platform/mpris/MprisBrowserPlayers.h"

#include "platform/ScriptRunner.h"
#include "platform/mpris/MprisPlayerState.h"

#include <QFile>

MprisBrowserPlayers::MprisBrowserPlayers(std::shared_ptr<MprisPlayerDirectory> players)
    : players_(std::move(players))
{}

std::optional<qint64> MprisBrowserPlayers::parentProcess(qint64 pid)
{
    if (pid <= 0)
        return std::nullopt;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const QByteArray line = stat.read(4096);
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(close + 1).simplified().split(' ');
    if (fields.size() < 2)
        return std::nullopt;
    bool ok = false;
    const qint64 parent = fields.at(1).toLongLong(&ok);
    return ok ? std::optional<qint64>(parent) : std::nullopt;
}

bool MprisBrowserPlayers::runsUnder(qint64 pid, qint64 ancestor)
{
    // Everything runs under init; that says nothing about a browser.
    if (ancestor <= 1 || pid <= 1)
        return false;
    // Bounded: a chain that loops or is deeper than any real one ends here.
    for (int depth = 0; depth < 64 && pid > 1; ++depth) {
        if (pid == ancestor)
            return true;
        const auto parent = parentProcess(pid);
        if (!parent)
            return false;
        pid = *parent;
    }
    return false;
}

std::optional<BrowserPlayers::Delivery> MprisBrowserPlayers::send(Command command, qint64 frontPid)
{
    // The one that most recently played comes first.
    const QList<MprisPlayerDirectory::BrowserPlayer> browsers = players_->browserPlayers();
    if (browsers.isEmpty())
        return std::nullopt;
    const MprisPlayerDirectory::BrowserPlayer* chosen = &browsers.first();
    for (const auto& browser : browsers) {
        if (runsUnder(browser.pid, frontPid)) {
            chosen = &browser;
            break;
        }
    }
    const QString method = command == Command::playPause ? QStringLiteral("PlayPause")
        : command == Command::next                       ? QStringLiteral("Next")
                                                         : QStringLiteral("Previous");
    const auto result = Mpris::call(players_->bus(), chosen->owner, Mpris::kPlayerInterface, method, {},
                                    QDeadlineTimer(ScriptRunner::kTimeoutMs));
    return Delivery{chosen->busName.mid(Mpris::kNamePrefix.size()), result.reply.has_value()};
}
