#include "nowplaying/NowPlayingService.h"

#include "library/ListeningStats.h"

struct NowPlayingService::Impl {
};

QString NowPlayingService::playerName(Player player)
{
    switch (player) {
    case Player::appleMusic:
        return QStringLiteral("appleMusic");
    case Player::spotify:
        return QStringLiteral("spotify");
    case Player::systemAudio:
        return QStringLiteral("systemAudio");
    case Player::none:
        break;
    }
    return QStringLiteral("none");
}

NowPlayingService::NowPlayingService()
    : stats_(std::make_unique<ListeningStats>())
    , d(std::make_unique<Impl>())
{
}

NowPlayingService::~NowPlayingService() = default;

void NowPlayingService::togglePlayPause() {}
void NowPlayingService::nextTrack() {}
void NowPlayingService::previousTrack() {}
void NowPlayingService::seekTo(double) {}
void NowPlayingService::openInApp() {}
void NowPlayingService::copySongLink() {}
bool NowPlayingService::supportsLoveAction() const { return false; }
bool NowPlayingService::supportsDislikeAction() const { return false; }
void NowPlayingService::loveCurrentTrack() {}
void NowPlayingService::dislikeCurrentTrack() {}
void NowPlayingService::runScriptIfMusic(MusicStatement) {}
NowPlayingService::TrackReaction NowPlayingService::currentTrackReaction() { return {}; }
QList<NowPlayingService::UpNextTrack> NowPlayingService::upNextTracks(int) { return {}; }
void NowPlayingService::playUpNextTrack(qint64) {}
void NowPlayingService::setSleepTimer(int) {}
void NowPlayingService::cancelSleepTimer() {}
QString NowPlayingService::timeRemainingText() const { return {}; }
bool NowPlayingService::hasAccess(const QString&) { return false; }
void NowPlayingService::requestAccess(const QString&) {}
void NowPlayingService::openAutomationSettings() {}
void NowPlayingService::refresh() {}
void NowPlayingService::applySystemAudioActivity(const Bands&) {}
void NowPlayingService::audioSourceChanged() {}
void NowPlayingService::targetAppLifecycleChanged(const QString&) {}
void NowPlayingService::handleMusicNotification(const QVariantMap&) {}
void NowPlayingService::handleSpotifyNotification(const QVariantMap&) {}

void NowPlayingService::setTitle(const QString& value) { title_ = value; Q_EMIT titleChanged(value); }
void NowPlayingService::setArtist(const QString& value) { artist_ = value; Q_EMIT artistChanged(value); }
void NowPlayingService::setAlbum(const QString& value) { album_ = value; Q_EMIT albumChanged(value); }
void NowPlayingService::setArtwork(const std::optional<QImage>& value) { artwork_ = value; Q_EMIT artworkChanged(value); }
void NowPlayingService::setDuration(double value) { duration_ = value; Q_EMIT durationChanged(value); }
void NowPlayingService::setElapsed(double value) { elapsed_ = value; Q_EMIT elapsedChanged(value); }
void NowPlayingService::setIsPlaying(bool value) { isPlaying_ = value; Q_EMIT isPlayingChanged(value); }
void NowPlayingService::setSleepTimerRemaining(const std::optional<double>& value) { sleepTimerRemaining_ = value; Q_EMIT sleepTimerRemainingChanged(value); }
void NowPlayingService::setActivePlayer(Player value) { activePlayer_ = value; Q_EMIT activePlayerChanged(value); }
void NowPlayingService::tick() {}
void NowPlayingService::sleepTimerTick() {}
void NowPlayingService::dlog(const QString&) {}
