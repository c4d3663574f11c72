#include "platform/mpris/MprisWorkspace.h"

#include "platform/ScriptRunner.h"
#include "platform/mpris/MprisPlayerState.h"

#include <QDBusVariant>

MprisWorkspace::MprisWorkspace(std::shared_ptr<MprisPlayerDirectory> players)
    : players_(std::move(players))
{
    connect(players_.get(), &MprisPlayerDirectory::playerChanged, this,
            [this](MprisRole role, const QString& previousOwner, const QString& owner) {
                const QString bundleId = MprisPlayerDirectory::bundleId(role);
                if (!previousOwner.isEmpty())
                    Q_EMIT applicationTerminated(bundleId);
                if (!owner.isEmpty())
                    Q_EMIT applicationLaunched(bundleId);
            });
}

bool MprisWorkspace::isRunning(const QString& bundleId) const
{
    const auto role = MprisPlayerDirectory::roleForBundleId(bundleId);
    return role && players_->player(*role).has_value();
}

bool MprisWorkspace::open(const QUrl& url)
{
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("spotify"))
        return raise(MprisRole::spotify);
    if (scheme == QLatin1String("music"))
        return raise(MprisRole::music);
    return addresses_.open(url);
}

bool MprisWorkspace::raise(MprisRole role)
{
    const auto player = players_->player(role);
    if (!player)
        return false;
    const QDeadlineTimer deadline(ScriptRunner::kTimeoutMs);
    const auto canRaise =
        Mpris::call(players_->bus(), player->owner, Mpris::kPropertiesInterface, QStringLiteral("Get"),
                    {Mpris::kRootInterface, QStringLiteral("CanRaise")}, deadline);
    if (!canRaise.reply || canRaise.reply->arguments().isEmpty() || !Mpris::flagOf(canRaise.reply->arguments().first()))
        return false;
    return Mpris::call(players_->bus(), player->owner, Mpris::kRootInterface, QStringLiteral("Raise"), {}, deadline)
        .reply.has_value();
}
