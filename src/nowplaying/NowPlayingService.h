#pragma once

#include "online/UpNextTrack.h"
#include "platform/Scheduler.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <array>
#include <memory>
#include <optional>

class ListeningStats;
class SerialQueue;

// The one model of what is playing and the controller of the players. Owned
// by the application delegate; views get a pointer to it. Everything runs on
// the GUI thread.
class NowPlayingService : public QObject {
    Q_OBJECT
public:
    enum class Player { appleMusic, spotify, systemAudio, none };
    Q_ENUM(Player)

    // The case name, as the debug log writes it.
    static QString playerName(Player player);

    using UpNextTrack = ::UpNextTrack;

    struct TrackReaction {
        bool loved = false;
        bool disliked = false;

        friend bool operator==(const TrackReaction&, const TrackReaction&) = default;
    };

    // The statements the menus may send to the Music app to take a reaction
    // back; never free text.
    enum class MusicStatement { clearLoved, clearDisliked };

    using Bands = std::array<float, 4>;

    static constexpr int kDefaultUpNextLimit = 8;

    NowPlayingService();
    ~NowPlayingService() override;

    // Published state.
    QString title() const { return title_; }
    QString artist() const { return artist_; }
    QString album() const { return album_; }
    std::optional<QImage> artwork() const { return artwork_; }
    double duration() const { return duration_; }
    double elapsed() const { return elapsed_; }
    bool isPlaying() const { return isPlaying_; }
    std::optional<double> sleepTimerRemaining() const { return sleepTimerRemaining_; }
    Player activePlayer() const { return activePlayer_; }

    ListeningStats& stats() { return *stats_; }

    // Transport.
    void togglePlayPause();
    void nextTrack();
    void previousTrack();
    void seekTo(double seconds);

    // The rest of the player commands.
    void openInApp();
    void copySongLink();
    bool supportsLoveAction() const;
    bool supportsDislikeAction() const;
    void loveCurrentTrack();
    void dislikeCurrentTrack();
    void runScriptIfMusic(MusicStatement statement);
    TrackReaction currentTrackReaction();
    QList<UpNextTrack> upNextTracks(int limit = kDefaultUpNextLimit);
    void playUpNextTrack(qint64 playlistIndex);

    // Sleep timer and the remaining track time ("-m:ss").
    void setSleepTimer(int minutes);
    void cancelSleepTimer();
    QString timeRemainingText() const;

    // Automation permission; the last definite answer per player is kept
    // under the prefix and the player's bundle id.
    static inline const QString kPermissionKeyPrefix = QStringLiteral("orvella.permission.granted.");
    static bool hasAccess(const QString& bundleId);
    static void requestAccess(const QString& targetAppName);

    // Player selection and its entry points.
    void refresh();
    void applySystemAudioActivity(const Bands& bands);
    void audioSourceChanged();
    void targetAppLifecycleChanged(const QString& bundleId);

    // Player notifications.
    void handleMusicNotification(const QVariantMap& userInfo);
    void handleSpotifyNotification(const QVariantMap& userInfo);

    // For tests: blocks until no artwork search or download is under way.
    void waitForArtwork();

Q_SIGNALS:
    // Every assignment, also of an equal value.
    void titleChanged(const QString& title);
    void artistChanged(const QString& artist);
    void albumChanged(const QString& album);
    void artworkChanged(const std::optional<QImage>& artwork);
    void durationChanged(double duration);
    void elapsedChanged(double elapsed);
    void isPlayingChanged(bool isPlaying);
    void sleepTimerRemainingChanged(const std::optional<double>& remaining);
    void activePlayerChanged(NowPlayingService::Player player);

private:
    struct Impl;

    // Next and previous differ only in the script and the key they send.
    void skipTrack(bool forward);

    void setTitle(const QString& value);
    void setArtist(const QString& value);
    void setAlbum(const QString& value);
    void setArtwork(const std::optional<QImage>& value);
    void setDuration(double value);
    void setElapsed(double value);
    void setIsPlaying(bool value);
    void setSleepTimerRemaining(const std::optional<double>& value);
    void setActivePlayer(Player value);

    void tick();
    void sleepTimerTick();
    static void dlog(const QString& message);

    // Selection.
    void enterSystemAudioMode();
    void refreshLater(double seconds);

    // Polling.
    // A run addressed to one player; a hung one is left alone for a while.
    std::optional<QString> runScript(Player player, const QString& source);
    bool keepsLastKnown(Player player, bool playingOnly) const;
    bool refreshAppleMusic(bool playingOnly);
    bool refreshSpotify(bool playingOnly);
    // The two differ only in rows of the readings' table and the artwork.
    bool refreshPlayer(Player player, bool playingOnly);

    // Notifications, on the main queue.
    void applyMusicNotification(const QVariantMap& userInfo);
    void applySpotifyNotification(const QVariantMap& userInfo);
    void applyNotification(Player player, const QVariantMap& userInfo);

    // Commands.
    Player commandTarget() const;
    void engageSystemAudioCommand();
    void scheduleHijackSilencer();

    // Artwork.
    void fetchAppleMusicArtwork();
    void fetchSpotifyArtwork(const QString& address);

    QString title_ = QStringLiteral("Not Playing");
    QString artist_;
    QString album_;
    std::optional<QImage> artwork_;
    double duration_ = 0;
    double elapsed_ = 0;
    bool isPlaying_ = false;
    std::optional<double> sleepTimerRemaining_;
    Player activePlayer_ = Player::none;

    std::unique_ptr<ListeningStats> stats_;
    std::unique_ptr<Impl> d;
};
