#pragma once

#include "platform/DistributedNotificationCenter.h"
#include "platform/ScriptRunner.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class TestContext;
class FakePlayerHost;

// Lets a test post the players' notifications.
class FakeDistributedNotificationCenter final : public DistributedNotificationCenter {
    Q_OBJECT
public:
    void post(const QString& name, const QVariantMap& userInfo) { Q_EMIT notificationPosted(name, userInfo); }
};

// Plays the Music app and the Spotify app for tests. It answers a script
// only when the text is exactly one the players understand (written out here
// by hand, character for character), keeps each player's state, records the
// commands it carried out and posts the players' notifications.
class FakePlayerHost {
public:
    enum class App { music, spotify };

    struct Track {
        QString title;
        QString artist;
        QString album;
        double durationSeconds = 0;
        QString artworkUrl;
    };

    struct Player {
        bool running = false;
        QString state = QStringLiteral("stopped"); // "playing", "paused" or "stopped"
        QList<Track> playlist;
        int current = 0;
        double position = 0;
        bool loved = false;
        bool disliked = false;
        bool saved = false;
        // Never answers: each script costs the runner's whole time limit.
        bool hangs = false;
        // Replaces the poll answer built from the state; nullopt = no answer.
        std::optional<std::optional<QString>> pollAnswer;
        std::optional<std::optional<QString>> reactionAnswer;
        std::optional<std::optional<QString>> upNextAnswer;

        const Track* track() const { return current >= 0 && current < playlist.size() ? &playlist[current] : nullptr; }
    };

    explicit FakePlayerHost(TestContext& test);
    ~FakePlayerHost();
    FakePlayerHost(const FakePlayerHost&) = delete;
    FakePlayerHost& operator=(const FakePlayerHost&) = delete;

    Player& player(App app) { return app == App::music ? music_ : spotify_; }
    Player& music() { return music_; }
    Player& spotify() { return spotify_; }

    static QString bundleId(App app);

    // Running state through the workspace: with or without the launch/quit event.
    void launch(App app);
    void quit(App app);
    void setRunning(App app, bool running);

    // Puts one track in place (replacing the playlist) and starts it running.
    void play(App app, const Track& track, const QString& state = QStringLiteral("playing"), double position = 0);

    // The player's notification as it would post it now, and posting.
    QVariantMap playerInfo(App app) const;
    void post(App app, const QVariantMap& userInfo);
    void postState(App app) { post(app, playerInfo(app)); }

    // Every script text received, in order, recognised or not.
    QStringList scripts;
    // The scripts not recognised (a typo in the program lands here).
    QStringList unknownScripts;
    // What the players carried out, e.g. "Music: playpause", "Spotify: seek 42.0".
    QStringList commands;
    int polls(App app) const { return app == App::music ? musicPolls_ : spotifyPolls_; }

    std::optional<QString> run(const QString& source, int limitMs = ScriptRunner::kTimeoutMs);
    // The time limit of every run, in order.
    QList<int> timeLimits;

    // The exact texts the players understand.
    static QString pollScript(App app);
    static QString transportScript(App app, const QString& verb);
    static QString pauseIfPlayingScript(App app);
    static QString musicLoveScript();
    static QString musicDislikeScript();
    static QString musicWrappedScript(const QString& statement);
    static QString musicReactionScript();
    static QString musicUpNextScript(const QString& limit);
    static QString musicPlayTrackScript(const QString& index);
    static QString spotifySaveScript();

private:
    class Runner;
    std::optional<QString> answerPoll(App app);
    std::optional<QString> carryOut(App app, const QString& command, std::optional<QString> answer = std::nullopt);
    bool reachable(App app);

    TestContext& test_;
    Runner* runner_ = nullptr;
    FakeDistributedNotificationCenter* center_ = nullptr;
    Player music_;
    Player spotify_;
    int limitMs_ = ScriptRunner::kTimeoutMs;
    int musicPolls_ = 0;
    int spotifyPolls_ = 0;
};
