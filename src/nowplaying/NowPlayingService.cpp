#include "nowplaying/NowPlayingService.h"

#include "audio/AudioBridge.h"
#include "audio/PowerModeManager.h"
#include "design/ThemeManager.h"
#include "library/ListeningStats.h"
#include "library/RecentlyPlayedManager.h"
#include "nowplaying/ArtworkLookup.h"
#include "nowplaying/AudioSourceManager.h"
#include "nowplaying/MediaKeys.h"
#include "nowplaying/PlayerReadings.h"
#include "nowplaying/SystemAudioFollower.h"
#include "nowplaying/TrackTimeText.h"
#include "online/SpotifyAPI.h"
#include "platform/AppContext.h"
#include "platform/Clipboard.h"
#include "platform/DebugLog.h"
#include "platform/DistributedNotificationCenter.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/OutsideText.h"
#include "platform/Permissions.h"
#include "platform/PlayerScripts.h"
#include "platform/ScriptRunner.h"
#include "platform/StoredSetting.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"

#include <QRegularExpression>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString kMusicBundleId = PlayerApps::bundleId(PlayerApp::music);
const QString kSpotifyBundleId = PlayerApps::bundleId(PlayerApp::spotify);
const QString kMusicNotification = PlayerApps::notificationName(PlayerApp::music);
const QString kSpotifyNotification = PlayerApps::notificationName(PlayerApp::spotify);
const QString kNotPlaying = QStringLiteral("Not Playing");
const QString kSystemAudioTitle = QStringLiteral("System Audio");
const QString kSpotifySearch = QStringLiteral("https://open.spotify.com/search/");
const QString kMusicSearch = QStringLiteral("https://music.apple.com/search?term=");
const QString kSeparator = QStringLiteral("|||");

constexpr double kDistantPast = -std::numeric_limits<double>::infinity();
constexpr double kSilencerDelay = 0.4;
constexpr double kPlayPauseRefreshDelay = 0.3;
constexpr double kSkipRefreshDelay = 0.5;
constexpr double kUpNextRefreshDelay = 0.4;
constexpr double kMusicArtworkDelay = 0.18;
constexpr double kRunLimit = ScriptRunner::kTimeoutMs / 1000.0;
constexpr double kHungSkipSeconds = 10.0;
// A healthy player answers well within this.
constexpr double kShortRunLimit = 0.25;

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

float bandLevel(const NowPlayingService::Bands& bands) { return *std::max_element(bands.begin(), bands.end()); }

Workspace& workspace() { return *AppContext::current().platform().workspace; }
bool isRunning(const QString& bundleId) { return workspace().isRunning(bundleId); }

} // namespace

struct NowPlayingService::Impl {
    // Fixed for the service's whole life.
    AppContext& context = AppContext::current();
    QString lastTrackKey;
    QString currentArtworkSource;
    // The Music player's own cover address for its current track; empty when it has none.
    QString musicCoverAddress;
    ArtworkLookup artworkLookup;
    SystemAudioFollower follower;
    qint64 tickCount = 0;
    ScheduledTask timer;
    ScheduledTask sleepTimer;
    // A player that let a run time out is left alone until then (monotonic).
    double musicHungUntil = kDistantPast;
    double spotifyHungUntil = kDistantPast;
    // After a whole time limit was waited for, further runs get a short one.
    double hangWindowUntil = kDistantPast;
    // The end of the current selection pass's waiting, during a pass.
    std::optional<double> passWaitEnds;
    // The last run was not made or not answered in time.
    bool lastRunSkipped = false;

    double& hungUntil(Player player) { return player == Player::spotify ? spotifyHungUntil : musicHungUntil; }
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
    AppContext& context = d->context;
    Platform& platform = context.platform();

    connect(platform.distributedNotifications.get(), &DistributedNotificationCenter::notificationPosted, this,
            [this](const QString& name, const QVariantMap& userInfo) {
                if (name == kMusicNotification)
                    handleMusicNotification(userInfo);
                else if (name == kSpotifyNotification)
                    handleSpotifyNotification(userInfo);
            });
    connect(platform.workspace.get(), &Workspace::applicationLaunched, this,
            [this](const QString& bundleId) { targetAppLifecycleChanged(bundleId); });
    connect(platform.workspace.get(), &Workspace::applicationTerminated, this,
            [this](const QString& bundleId) { targetAppLifecycleChanged(bundleId); });
    context.notifications().addObserver(AudioSourceManager::kChangedNotification, this,
                                        [this](const QVariantMap&) { audioSourceChanged(); });
    // Band updates are handed to the main queue, as they arrive from the bridge.
    connect(&AudioBridge::shared(), &AudioBridge::bandsChanged, this, [this](const AudioBridge::Bands& bands) {
        dispatchMain(this, [this, bands] { applySystemAudioActivity(bands); });
    });

    refresh();

    d->timer = ScheduledTask(&context.scheduler(), context.scheduler().every(1.0, this, [this] { tick(); }));
}

NowPlayingService::~NowPlayingService()
{
    // The timers and the observers are tied to this object and end with it.
    d->timer.cancel();
    d->sleepTimer.cancel();
}

// Published properties.

void NowPlayingService::setTitle(const QString& value)
{
    title_ = value;
    Q_EMIT titleChanged(value);
}

void NowPlayingService::setArtist(const QString& value)
{
    artist_ = value;
    Q_EMIT artistChanged(value);
}

void NowPlayingService::setAlbum(const QString& value)
{
    album_ = value;
    Q_EMIT albumChanged(value);
}

void NowPlayingService::setArtwork(const std::optional<QImage>& value)
{
    artwork_ = value;
    Q_EMIT artworkChanged(value);
    ThemeManager::shared().updateArtwork(value);
}

void NowPlayingService::setDuration(double value)
{
    duration_ = value;
    Q_EMIT durationChanged(value);
}

void NowPlayingService::setElapsed(double value)
{
    elapsed_ = value;
    Q_EMIT elapsedChanged(value);
}

void NowPlayingService::setIsPlaying(bool value)
{
    isPlaying_ = value;
    Q_EMIT isPlayingChanged(value);
}

void NowPlayingService::setSleepTimerRemaining(const std::optional<double>& value)
{
    sleepTimerRemaining_ = value;
    Q_EMIT sleepTimerRemainingChanged(value);
}

void NowPlayingService::setActivePlayer(Player value)
{
    const Player old = activePlayer_;
    activePlayer_ = value;
    Q_EMIT activePlayerChanged(value);
    if (value == Player::spotify && old != Player::spotify)
        SpotifyAPI::shared().refreshQueueAsync();
}

// Clock.

void NowPlayingService::tick()
{
    ++d->tickCount;
    if (isPlaying_ && elapsed_ < duration_)
        setElapsed(elapsed_ + 1.0);
    if (isPlaying_ && !artist_.isEmpty())
        stats_->tick(artist_);
    const qint64 every = std::max<qint64>(1, PowerModeManager::shared().effectiveSettings().driftRefreshSeconds);
    if (d->tickCount % every == 0)
        refresh();
}

// Sleep timer and time texts.

void NowPlayingService::setSleepTimer(int minutes)
{
    cancelSleepTimer();
    setSleepTimerRemaining(double(minutes) * 60.0);
    Scheduler& scheduler = d->context.scheduler();
    d->sleepTimer = ScheduledTask(&scheduler, scheduler.every(1.0, this, [this] { sleepTimerTick(); }));
}

void NowPlayingService::cancelSleepTimer()
{
    d->sleepTimer.cancel();
    d->sleepTimer = ScheduledTask();
    setSleepTimerRemaining(std::nullopt);
}

void NowPlayingService::sleepTimerTick()
{
    if (!sleepTimerRemaining_)
        return;
    const double remaining = *sleepTimerRemaining_ - 1;
    if (remaining > 0) {
        setSleepTimerRemaining(remaining);
        return;
    }
    cancelSleepTimer();
    if (isPlaying_)
        togglePlayPause();
}

QString NowPlayingService::timeRemainingText() const { return TrackTimeText::remaining(duration_, elapsed_); }

// Automation permission and debug log.

bool NowPlayingService::hasAccess(const QString& bundleId)
{
    auto& context = AppContext::current();
    StoredSetting<bool> cached(context.defaults(), kPermissionKeyPrefix + bundleId, false);
    const std::optional<int> status = context.platform().permissions->automationStatus(bundleId);
    if (!status || *status == Permissions::kTargetNotRunning)
        return cached.value();
    const bool granted = *status == Permissions::kGranted;
    // Polled every 1.5 s by the onboarding cards, so only a change is written.
    cached.store(granted);
    return granted;
}

void NowPlayingService::requestAccess(const QString& targetAppName)
{
    // Only the two players are ever asked about.
    if (targetAppName != PlayerScripts::appName(PlayerScripts::App::music)
        && targetAppName != PlayerScripts::appName(PlayerScripts::App::spotify))
        return;
    // A refusal has no settings page to send the user to here; the cards'
    // poll shows the answer.
    Permissions* permissions = AppContext::current().platform().permissions.get();
    QThreadPool::globalInstance()->start(
        [permissions, targetAppName] { permissions->requestAutomation(targetAppName); });
}

void NowPlayingService::dlog(const QString& message) { AppContext::current().log().enqueue(message); }

// Selection.

void NowPlayingService::refresh()
{
    AppContext& context = d->context;
    const AudioSourceManager& sources = AudioSourceManager::shared();
    const bool am = sources.includesAppleMusic() && isRunning(kMusicBundleId);
    const bool sp = sources.includesSpotify() && isRunning(kSpotifyBundleId);
    const double now = context.clock().now();
    const bool stuck = d->follower.isStuck(now);
    // One pass waits for its players at most one time limit in all.
    d->passWaitEnds = now + kRunLimit;
    struct PassEnd {
        Impl* d;
        ~PassEnd() { d->passWaitEnds.reset(); }
    } passEnd{d.get()};

    dlog(QStringLiteral("refresh: srcs=%1 am=%2 sp=%3 active=%4 stuck=%5")
             .arg(sources.enabledSources().rawValue)
             .arg(boolText(am), boolText(sp), playerName(activePlayer_), boolText(stuck)));

    if (stuck && sources.includesSystemAudio()) {
        dlog(QStringLiteral("refresh: -> systemAudio (stuck)"));
        enterSystemAudioMode();
        return;
    }
    if (activePlayer_ == Player::appleMusic && am && refreshAppleMusic(true)) {
        dlog(QStringLiteral("refresh: stuck on appleMusic (playing)"));
        return;
    }
    if (activePlayer_ == Player::spotify && sp && refreshSpotify(true)) {
        dlog(QStringLiteral("refresh: stuck on spotify (playing)"));
        return;
    }
    if (am && refreshAppleMusic(true)) {
        dlog(QStringLiteral("refresh: -> appleMusic (playing)"));
        return;
    }
    if (sp && refreshSpotify(true)) {
        dlog(QStringLiteral("refresh: -> spotify (playing)"));
        return;
    }
    if (sources.includesSystemAudio()) {
        AudioBridge& bridge = AudioBridge::shared();
        const bool live = bridge.isLive() && SystemAudioFollower::isAudible(bandLevel(bridge.bands()));
        const bool engaged = d->follower.isEngaged(now);
        if ((live && !d->follower.inPauseGrace(now)) || engaged) {
            if (live)
                d->follower.engageByLive(now);
            dlog(QStringLiteral("refresh: -> systemAudio (live=%1 engaged=%2)").arg(boolText(live), boolText(engaged)));
            enterSystemAudioMode();
            return;
        }
    }
    if (am && refreshAppleMusic(false)) {
        dlog(QStringLiteral("refresh: -> appleMusic (paused)"));
        return;
    }
    if (sp && refreshSpotify(false)) {
        dlog(QStringLiteral("refresh: -> spotify (paused)"));
        return;
    }
    dlog(QStringLiteral("refresh: clearing state"));
    if (activePlayer_ == Player::none)
        return;
    setActivePlayer(Player::none);
    setTitle(kNotPlaying);
    setArtist(QString());
    setAlbum(QString());
    setArtwork(std::nullopt);
    setDuration(0);
    setElapsed(0);
    setIsPlaying(false);
    d->lastTrackKey.clear();
    d->currentArtworkSource.clear();
}

void NowPlayingService::applySystemAudioActivity(const Bands& bands)
{
    AudioBridge& bridge = AudioBridge::shared();
    const float level = bandLevel(bands);
    const bool live = bridge.isLive() && SystemAudioFollower::isAudible(level);

    if (live && AudioSourceManager::shared().includesSystemAudio()) {
        const bool nativePlaying =
            (activePlayer_ == Player::appleMusic || activePlayer_ == Player::spotify) && isPlaying_;
        const double now = d->context.clock().now();
        if (!d->follower.inPauseGrace(now) && !nativePlaying) {
            d->follower.engageByLive(now);
            if (activePlayer_ != Player::systemAudio)
                refresh();
        }
    }

    if (activePlayer_ != Player::systemAudio) {
        d->follower.resetCounts();
        return;
    }

    if (!bridge.isCapturing()) {
        // Without capture the play state follows the user's commands alone.
        const bool target = !d->follower.userPaused();
        if (isPlaying_ != target)
            setIsPlaying(target);
    } else if (const std::optional<bool> target = d->follower.countUpdate(live); target && isPlaying_ != *target) {
        // What running capture hears decides.
        setIsPlaying(*target);
    }
}

void NowPlayingService::enterSystemAudioMode()
{
    AudioBridge& bridge = AudioBridge::shared();
    const bool fresh = activePlayer_ != Player::systemAudio;
    dlog(QStringLiteral("enterSysAudio: prevActive=%1 fresh=%2 bridgeEnabled=%3 bridgeLive=%4")
             .arg(playerName(activePlayer_), boolText(fresh), boolText(bridge.isEnabled()), boolText(bridge.isLive())));
    if (fresh)
        setActivePlayer(Player::systemAudio);
    if (title_ != kSystemAudioTitle)
        setTitle(kSystemAudioTitle);
    if (!artist_.isEmpty())
        setArtist(QString());
    if (!album_.isEmpty())
        setAlbum(QString());
    if (artwork_)
        setArtwork(std::nullopt);
    if (duration_ != 0)
        setDuration(0);
    if (elapsed_ != 0)
        setElapsed(0);
    d->currentArtworkSource.clear();
    d->lastTrackKey.clear();
    if (!fresh)
        return;
    d->follower.startFollowing();
    if (!bridge.isLive() && !isPlaying_)
        setIsPlaying(true);
    // Following system audio needs live capture: switch it on for the user.
    if (!bridge.isEnabled())
        bridge.setEnabled(true);
    else
        bridge.start();
}

void NowPlayingService::audioSourceChanged()
{
    dispatchMain(this, [this] { refresh(); });
}

void NowPlayingService::targetAppLifecycleChanged(const QString& bundleId)
{
    if (bundleId == kMusicBundleId || bundleId == kSpotifyBundleId)
        dispatchMain(this, [this] { refresh(); });
}

void NowPlayingService::refreshLater(double seconds)
{
    d->context.scheduler().after(seconds, this, [this] { refresh(); });
}

// Polling.

std::optional<QString> NowPlayingService::runScript(Player player, const QString& source)
{
    AppContext& context = d->context;
    const double started = context.clock().now();
    d->lastRunSkipped = true;
    // A hung player answers nothing at once until its time is up.
    if (started < d->hungUntil(player))
        return std::nullopt;
    double limit = started < d->hangWindowUntil ? kShortRunLimit : kRunLimit;
    if (d->passWaitEnds)
        limit = std::min(limit, *d->passWaitEnds - started);
    if (!(limit > 0))
        return std::nullopt;
    const int limitMs = static_cast<int>(std::ceil(limit * 1000.0));
    std::optional<QString> answer = context.platform().scriptRunner->run(source, limitMs);
    const double ended = context.clock().now();
    if (ended - started >= limit) {
        d->hungUntil(player) = ended + kHungSkipSeconds;
        if (!(started < d->hangWindowUntil))
            d->hangWindowUntil = ended + kHungSkipSeconds;
        return std::nullopt;
    }
    d->lastRunSkipped = false;
    return answer;
}

bool NowPlayingService::keepsLastKnown(Player player, bool playingOnly) const
{
    // Skipped, the player's state stays as shown: only the shown player counts.
    return activePlayer_ == player && (!playingOnly || isPlaying_);
}

bool NowPlayingService::refreshAppleMusic(bool playingOnly) { return refreshPlayer(Player::appleMusic, playingOnly); }

bool NowPlayingService::refreshSpotify(bool playingOnly) { return refreshPlayer(Player::spotify, playingOnly); }

bool NowPlayingService::refreshPlayer(Player player, bool playingOnly)
{
    const bool music = player == Player::appleMusic;
    const std::optional<QString> answer =
        runScript(player, PlayerScripts::poll(music ? PlayerApp::music : PlayerApp::spotify));
    if (d->lastRunSkipped)
        return keepsLastKnown(player, playingOnly);
    if (!answer)
        return false;
    const std::optional<PlayerReadings::PollReading> reading = PlayerReadings::readPoll(player, *answer);
    if (!reading)
        return false;
    if (playingOnly && !reading->playing)
        return false;

    setActivePlayer(player);
    const QString previousKey = d->lastTrackKey;
    setTitle(reading->title);
    setArtist(reading->artist);
    setAlbum(reading->album);
    setDuration(reading->duration);
    setElapsed(reading->elapsed);
    setIsPlaying(reading->playing);
    if (music)
        d->musicCoverAddress = ArtworkLookup::playerCoverAddress(reading->artworkAddress);
    d->lastTrackKey = reading->title + QLatin1Char('-') + reading->artist;
    if (d->lastTrackKey != previousKey)
        RecentlyPlayedManager::shared().record(reading->title, reading->artist, reading->album,
                                               music ? QStringLiteral("appleMusic") : QStringLiteral("spotify"));
    if (music) {
        fetchAppleMusicArtwork();
    } else {
        const QString address = reading->artworkAddress.trimmed();
        if (!address.isEmpty() && address != d->currentArtworkSource)
            fetchSpotifyArtwork(address);
    }
    return true;
}

// Notifications.

void NowPlayingService::handleMusicNotification(const QVariantMap& userInfo)
{
    dispatchMain(this, [this, userInfo] { applyMusicNotification(userInfo); });
}

void NowPlayingService::handleSpotifyNotification(const QVariantMap& userInfo)
{
    dispatchMain(this, [this, userInfo] { applySpotifyNotification(userInfo); });
}

void NowPlayingService::applyMusicNotification(const QVariantMap& userInfo)
{
    applyNotification(Player::appleMusic, userInfo);
}

void NowPlayingService::applySpotifyNotification(const QVariantMap& userInfo)
{
    applyNotification(Player::spotify, userInfo);
}

void NowPlayingService::applyNotification(Player player, const QVariantMap& userInfo)
{
    const bool music = player == Player::appleMusic;
    const Player other = music ? Player::spotify : Player::appleMusic;
    AudioSourceManager& sources = AudioSourceManager::shared();
    if (userInfo.isEmpty() || !(music ? sources.includesAppleMusic() : sources.includesSpotify()))
        return;
    const double now = d->context.clock().now();
    if (d->follower.isStuck(now))
        return;
    const PlayerReadings::NotificationReading reading = PlayerReadings::readNotification(player, userInfo);
    const QString& state = reading.state;
    if (state == QStringLiteral("Stopped") || state == QStringLiteral("Paused")) {
        d->follower.noteSourcePause(now);
    }
    if (state == QStringLiteral("Stopped")) {
        if (activePlayer_ == player && isPlaying_)
            setIsPlaying(false);
        return;
    }
    if (activePlayer_ == other && isPlaying_)
        return;

    const QString name = reading.name.value_or(title_);
    const QString artist = reading.artist.value_or(artist_);
    const QString album = reading.album.value_or(album_);
    const double totalMs = reading.totalMs.value_or(duration_ * 1000.0);
    const QString key = name + QLatin1Char('-') + artist;
    const bool isNew = key != d->lastTrackKey;
    const bool plays = state == QStringLiteral("Playing");

    if (activePlayer_ != player)
        setActivePlayer(player);
    if (title_ != name)
        setTitle(name);
    if (artist_ != artist)
        setArtist(artist);
    if (album_ != album)
        setAlbum(album);
    if (std::abs(duration_ - totalMs / 1000.0) > 0.5)
        setDuration(totalMs / 1000.0);
    if (isPlaying_ != plays)
        setIsPlaying(plays);
    if (music && userInfo.contains(QStringLiteral("Name")))
        d->musicCoverAddress = ArtworkLookup::playerCoverAddress(reading.artworkAddress);
    if (!isNew)
        return;
    // Music's notifications carry no position: a new track starts at 0.
    setElapsed(reading.position.value_or(0.0));
    d->lastTrackKey = key;
    RecentlyPlayedManager::shared().record(name, artist, album,
                                           music ? QStringLiteral("appleMusic") : QStringLiteral("spotify"));
    if (music)
        d->context.scheduler().after(kMusicArtworkDelay, this, [this] { fetchAppleMusicArtwork(); });
    else if (!reading.artworkAddress.isEmpty() && reading.artworkAddress != d->currentArtworkSource)
        fetchSpotifyArtwork(reading.artworkAddress);
}

// Commands.

NowPlayingService::Player NowPlayingService::commandTarget() const
{
    if (activePlayer_ != Player::none)
        return activePlayer_;
    const AudioSourceManager& sources = AudioSourceManager::shared();
    if (sources.includesSpotify() && isRunning(kSpotifyBundleId))
        return Player::spotify;
    if (sources.includesAppleMusic() && isRunning(kMusicBundleId))
        return Player::appleMusic;
    if (sources.includesSystemAudio())
        return Player::systemAudio;
    return Player::none;
}

void NowPlayingService::engageSystemAudioCommand() { d->follower.engageByCommand(d->context.clock().now()); }

void NowPlayingService::togglePlayPause()
{
    const Player target = commandTarget();
    const bool trusted = d->context.platform().permissions->isAccessibilityTrusted();
    dlog(QStringLiteral("togglePlayPause: target=%1 active=%2 ax=%3")
             .arg(playerName(target), playerName(activePlayer_), boolText(trusted)));
    switch (target) {
    case Player::appleMusic:
        runScript(Player::appleMusic, PlayerScripts::playPause(PlayerScripts::App::music));
        break;
    case Player::spotify:
        runScript(Player::spotify, PlayerScripts::playPause(PlayerScripts::App::spotify));
        break;
    case Player::systemAudio:
        engageSystemAudioCommand();
        MediaKeys::send(MediaKeys::Key::playPause);
        scheduleHijackSilencer();
        d->follower.toggleUserPaused();
        // With live sound the detection decides instead.
        if (!AudioBridge::shared().isLive())
            setIsPlaying(!d->follower.userPaused());
        break;
    case Player::none:
        return;
    }
    refreshLater(kPlayPauseRefreshDelay);
}

void NowPlayingService::nextTrack() { skipTrack(true); }

void NowPlayingService::previousTrack() { skipTrack(false); }

void NowPlayingService::skipTrack(bool forward)
{
    const auto script = forward ? &PlayerScripts::nextTrack : &PlayerScripts::previousTrack;
    const MediaKeys::Key key = forward ? MediaKeys::Key::next : MediaKeys::Key::previous;
    d->currentArtworkSource.clear();
    switch (commandTarget()) {
    case Player::appleMusic:
        runScript(Player::appleMusic, script(PlayerScripts::App::music));
        break;
    case Player::spotify:
        runScript(Player::spotify, script(PlayerScripts::App::spotify));
        break;
    case Player::systemAudio:
        engageSystemAudioCommand();
        MediaKeys::send(key);
        scheduleHijackSilencer();
        break;
    case Player::none:
        return;
    }
    refreshLater(kSkipRefreshDelay);
}

void NowPlayingService::seekTo(double seconds)
{
    if (!std::isfinite(seconds))
        return;
    if (duration_ > 0)
        seconds = std::clamp(seconds, 0.0, duration_);
    setElapsed(seconds);
    switch (commandTarget()) {
    case Player::appleMusic:
        runScript(Player::appleMusic, PlayerScripts::seek(PlayerScripts::App::music, seconds));
        break;
    case Player::spotify:
        runScript(Player::spotify, PlayerScripts::seek(PlayerScripts::App::spotify, seconds));
        break;
    case Player::systemAudio:
    case Player::none:
        break;
    }
    refreshLater(kPlayPauseRefreshDelay);
}

void NowPlayingService::scheduleHijackSilencer()
{
    // A player that the media key woke up is paused again while system audio
    // keeps the display.
    d->context.scheduler().after(kSilencerDelay, this, [this] {
        if (activePlayer_ != Player::systemAudio)
            return;
        if (isRunning(kSpotifyBundleId))
            runScript(Player::spotify, PlayerScripts::pauseIfPlaying(PlayerScripts::App::spotify));
        if (isRunning(kMusicBundleId))
            runScript(Player::appleMusic, PlayerScripts::pauseIfPlaying(PlayerScripts::App::music));
    });
}

bool NowPlayingService::supportsLoveAction() const
{
    const Player target = commandTarget();
    return target == Player::appleMusic || target == Player::spotify;
}

bool NowPlayingService::supportsDislikeAction() const { return commandTarget() == Player::appleMusic; }

void NowPlayingService::loveCurrentTrack()
{
    switch (commandTarget()) {
    case Player::appleMusic:
        runScript(Player::appleMusic, PlayerScripts::musicLove());
        break;
    case Player::spotify:
        runScript(Player::spotify, PlayerScripts::spotifySaveKeystroke());
        break;
    case Player::systemAudio:
    case Player::none:
        break;
    }
}

void NowPlayingService::dislikeCurrentTrack()
{
    if (commandTarget() == Player::appleMusic)
        runScript(Player::appleMusic, PlayerScripts::musicDislike());
}

void NowPlayingService::runScriptIfMusic(MusicStatement statement)
{
    if (commandTarget() != Player::appleMusic)
        return;
    const QString text = statement == MusicStatement::clearLoved
        ? QStringLiteral("set loved of current track to false")
        : QStringLiteral("set disliked of current track to false");
    runScript(Player::appleMusic, PlayerScripts::musicWrapped(text));
}

NowPlayingService::TrackReaction NowPlayingService::currentTrackReaction()
{
    if (commandTarget() != Player::appleMusic)
        return {};
    const QString answer =
        runScript(Player::appleMusic, PlayerScripts::musicReaction()).value_or(QStringLiteral("false|false"));
    const QStringList pieces = answer.split(QLatin1Char('|'));
    TrackReaction reaction;
    reaction.loved = pieces.value(0).trimmed() == QStringLiteral("true");
    reaction.disliked = pieces.size() > 1 && pieces[1].trimmed() == QStringLiteral("true");
    return reaction;
}

QList<NowPlayingService::UpNextTrack> NowPlayingService::upNextTracks(int limit)
{
    const Player target = commandTarget();
    if (target == Player::spotify)
        return SpotifyAPI::shared().cachedQueue();
    if (target != Player::appleMusic)
        return {};
    const std::optional<QString> answer = runScript(Player::appleMusic, PlayerScripts::musicUpNext(limit));
    if (!answer || answer->isEmpty())
        return {};
    static const QRegularExpression integer(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    QList<UpNextTrack> tracks;
    for (const QString& record : answer->split(QStringLiteral("###"), Qt::SkipEmptyParts)) {
        const QStringList fields = record.split(kSeparator, Qt::KeepEmptyParts);
        if (fields.size() < 3)
            continue;
        const QString index = fields[0].trimmed();
        bool ok = false;
        const qint64 playlistIndex = integer.match(index).hasMatch() ? index.toLongLong(&ok) : 0;
        if (!ok)
            continue;
        tracks.append(UpNextTrack{OutsideText::cut(fields[1]), OutsideText::cut(fields[2]), playlistIndex});
    }
    return tracks;
}

void NowPlayingService::playUpNextTrack(qint64 playlistIndex)
{
    if (commandTarget() != Player::appleMusic)
        return;
    runScript(Player::appleMusic, PlayerScripts::musicPlayTrack(playlistIndex));
    refreshLater(kUpNextRefreshDelay);
}

void NowPlayingService::copySongLink()
{
    const Player target = commandTarget();
    // Everything but letters, digits and "-._~" is encoded, so the query
    // cannot change the address.
    const QString query = QString::fromLatin1(QUrl::toPercentEncoding(title_ + QLatin1Char(' ') + artist_));
    QString text;
    if (target == Player::spotify)
        text = kSpotifySearch + query;
    else if (target == Player::appleMusic)
        text = kMusicSearch + query;
    else
        text = title_ + QStringLiteral(" - ") + artist_;
    d->context.platform().clipboard->setText(text);
}

void NowPlayingService::openInApp()
{
    switch (commandTarget()) {
    case Player::spotify:
        workspace().open(QUrl(QStringLiteral("spotify://")));
        break;
    case Player::appleMusic:
        workspace().open(QUrl(QStringLiteral("music://")));
        break;
    case Player::systemAudio:
    case Player::none:
        break;
    }
}

// Artwork.

void NowPlayingService::fetchAppleMusicArtwork()
{
    const QString title = title_;
    const QString artist = artist_;
    const QString album = album_;
    if (title.isEmpty() || title == kNotPlaying)
        return;
    // The player's own cover comes first; only without one are the names searched for.
    if (const QString cover = d->musicCoverAddress; !cover.isEmpty()) {
        if (cover == d->currentArtworkSource)
            return;
        d->artworkLookup.fetchImage(
            cover,
            [this, title, artist, cover](const QImage& image) {
                if (title_ != title || artist_ != artist)
                    return;
                setArtwork(image);
                d->currentArtworkSource = cover;
            },
            ArtworkLookup::Source::webOrLocalFile);
        return;
    }
    if (artist.isEmpty())
        return;
    const QString key = ArtworkLookup::musicSourceKey(title, artist, album);
    if (key == d->currentArtworkSource)
        return;
    d->artworkLookup.fetchMusic(key, title, artist, album, [this, title, artist, key](const QImage& image) {
        // A change of album alone keeps the picture.
        if (title_ != title || artist_ != artist)
            return;
        setArtwork(image);
        d->currentArtworkSource = key;
    });
}

void NowPlayingService::fetchSpotifyArtwork(const QString& address)
{
    d->artworkLookup.fetchImage(address, [this, address](const QImage& image) {
        // Spotify's picture would otherwise cover another player's track.
        if (activePlayer_ != Player::spotify)
            return;
        setArtwork(image);
        d->currentArtworkSource = address;
    });
}

void NowPlayingService::waitForArtwork() { d->artworkLookup.waitUntilIdle(); }
