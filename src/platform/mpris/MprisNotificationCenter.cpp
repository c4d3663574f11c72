#include "platform/mpris/MprisNotificationCenter.h"

#include "platform/ScriptRunner.h"
#include "platform/mpris/MprisPlayerState.h"

#include <QDBusPendingCallWatcher>

const QString MprisNotificationCenter::kSpotifyNotification = PlayerApps::notificationName(PlayerApp::spotify);
const QString MprisNotificationCenter::kMusicNotification = PlayerApps::notificationName(PlayerApp::music);

MprisNotificationCenter::MprisNotificationCenter(std::shared_ptr<MprisPlayerDirectory> players)
    : players_(std::move(players))
{
    // Only the two followed players are listened to; the bus drops every
    // other player's changes before they reach this process.
    for (const MprisRole role : {MprisRole::spotify, MprisRole::music})
        if (const auto player = players_->player(role))
            listen(player->owner);
    connect(players_.get(), &MprisPlayerDirectory::playerChanged, this,
            [this](MprisRole role, const QString& previousOwner, const QString& owner) {
                if (!owner.isEmpty())
                    listen(owner);
                // The change that made it followed was not listened to yet.
                if (!owner.isEmpty() && owner == players_->changeSender())
                    post(role, owner);
                if (!previousOwner.isEmpty())
                    unlisten(previousOwner);
            });
}

void MprisNotificationCenter::listen(const QString& owner)
{
    if (listening_[owner]++ == 0)
        players_->bus().connect(owner, Mpris::kPath, Mpris::kPropertiesInterface, QStringLiteral("PropertiesChanged"),
                                this, SLOT(onPropertiesChanged(QDBusMessage)));
}

void MprisNotificationCenter::unlisten(const QString& owner)
{
    auto found = listening_.find(owner);
    if (found == listening_.end() || --found->second > 0)
        return;
    listening_.erase(found);
    players_->bus().disconnect(owner, Mpris::kPath, Mpris::kPropertiesInterface, QStringLiteral("PropertiesChanged"),
                               this, SLOT(onPropertiesChanged(QDBusMessage)));
}

void MprisNotificationCenter::onPropertiesChanged(const QDBusMessage& message)
{
    ++signalsRead_;
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 2 || Mpris::textOf(arguments.at(0)) != Mpris::kPlayerInterface)
        return;
    const QVariantMap changed = Mpris::mapOf(arguments.at(1));
    QStringList invalidated;
    if (arguments.size() > 2 && arguments.at(2).metaType() == QMetaType::fromType<QStringList>())
        invalidated = arguments.at(2).toStringList();
    const auto touches = [&](const QString& name) { return changed.contains(name) || invalidated.contains(name); };
    if (!touches(QStringLiteral("PlaybackStatus")) && !touches(QStringLiteral("Metadata")))
        return;
    for (const MprisRole role : {MprisRole::spotify, MprisRole::music}) {
        const auto player = players_->player(role);
        if (player && player->owner == message.service()) {
            post(role, player->owner);
            return;
        }
    }
}

void MprisNotificationCenter::post(MprisRole role, const QString& owner)
{
    // A signal may carry only what changed; the notification carries the
    // whole state, so ask the player for it.
    QDBusMessage request =
        QDBusMessage::createMethodCall(owner, Mpris::kPath, Mpris::kPropertiesInterface, QStringLiteral("GetAll"));
    request.setArguments({Mpris::kPlayerInterface});
    auto* watcher = new QDBusPendingCallWatcher(players_->bus().asyncCall(request, ScriptRunner::kTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, role, owner](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusMessage reply = done->reply();
        const auto player = players_->player(role);
        if (!player || player->owner != owner || reply.type() != QDBusMessage::ReplyMessage
            || reply.arguments().isEmpty())
            return;
        const MprisPlayerState state = MprisPlayerState::fromProperties(Mpris::mapOf(reply.arguments().first()));
        Q_EMIT notificationPosted(role == MprisRole::spotify ? kSpotifyNotification : kMusicNotification,
                                  userInfo(role, state));
    });
}

QVariantMap MprisNotificationCenter::userInfo(MprisRole role, const MprisPlayerState& state)
{
    QVariantMap info;
    const QString& status = state.playbackStatus;
    info.insert(QStringLiteral("Player State"),
                status == QLatin1String("Playing") || status == QLatin1String("Paused") ? status
                                                                                        : QStringLiteral("Stopped"));
    const MprisTrack& track = state.track;
    if (!track.exists())
        return info;
    info.insert(QStringLiteral("Name"), track.title);
    info.insert(QStringLiteral("Artist"), track.artist);
    info.insert(QStringLiteral("Album"), track.album);
    // Without a length the key stays out, so the length shown stays too.
    if (track.lengthUs) {
        const double milliseconds = static_cast<double>(*track.lengthUs / 1000);
        info.insert(role == MprisRole::music ? QStringLiteral("Total Time") : QStringLiteral("Duration"), milliseconds);
    }
    if (!track.artUrl.isEmpty())
        info.insert(QStringLiteral("Artwork URL"), track.artUrl);
    if (role == MprisRole::music)
        return info;
    if (state.positionUs && *state.positionUs >= 0)
        info.insert(QStringLiteral("Playback Position"), static_cast<double>(*state.positionUs) / 1e6);
    return info;
}
