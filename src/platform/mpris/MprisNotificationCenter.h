#pragma once

#include "platform/DistributedNotificationCenter.h"
#include "platform/mpris/MprisPlayerDirectory.h"

#include <QDBusMessage>

#include <map>
#include <memory>

struct MprisPlayerState;

// Turns the playback changes of the two MPRIS players into the players'
// notifications: "com.spotify.client.PlaybackStateChanged" and
// "com.apple.Music.playerInfo", with their user-info keys. Only signals from
// the connection that owns the player's bus name right now count.
class MprisNotificationCenter final : public DistributedNotificationCenter {
    Q_OBJECT
public:
    static const QString kSpotifyNotification;
    static const QString kMusicNotification;

    explicit MprisNotificationCenter(std::shared_ptr<MprisPlayerDirectory> players);

    static QVariantMap userInfo(MprisRole role, const MprisPlayerState& state);
    // Change signals that reached this center; the players' that are not
    // followed never do.
    int signalsRead() const { return signalsRead_; }

private Q_SLOTS:
    void onPropertiesChanged(const QDBusMessage& message);

private:
    void post(MprisRole role, const QString& owner);
    void listen(const QString& owner);
    void unlisten(const QString& owner);

    std::shared_ptr<MprisPlayerDirectory> players_;
    std::map<QString, int> listening_;
    int signalsRead_ = 0;
};
