#include "support/FakePlayerHost.h"

#include "platform/AppContext.h"
#include "support/TestContext.h"

#include <QRegularExpression>

#include <cmath>

// Hands the service's scripts to the host while it exists.
class FakePlayerHost::Runner final : public ScriptRunner {
public:
    explicit Runner(FakePlayerHost* host)
        : host_(host)
    {}
    using ScriptRunner::run;
    std::optional<QString> run(const QString& source, int timeoutMs) override
    {
        if (!host_)
            return std::nullopt;
        host_->timeLimits.append(timeoutMs);
        return host_->run(source, std::min(timeoutMs, kTimeoutMs));
    }
    FakePlayerHost* host_;
};

namespace {

QString appName(FakePlayerHost::App app)
{
    return app == FakePlayerHost::App::music ? QStringLiteral("Music") : QStringLiteral("Spotify");
}

QString fromRaw(const char* text) { return QString::fromUtf8(text); }

} // namespace

FakePlayerHost::FakePlayerHost(TestContext& test)
    : test_(test)
{
    auto runner = std::make_unique<Runner>(this);
    runner_ = runner.get();
    auto center = std::make_unique<FakeDistributedNotificationCenter>();
    center_ = center.get();
    Platform& platform = test.context().platform();
    platform.scriptRunner = std::move(runner);
    platform.distributedNotifications = std::move(center);
}

FakePlayerHost::~FakePlayerHost() { runner_->host_ = nullptr; }

QString FakePlayerHost::bundleId(App app)
{
    return app == App::music ? QStringLiteral("com.apple.Music") : QStringLiteral("com.spotify.client");
}

void FakePlayerHost::launch(App app)
{
    player(app).running = true;
    test_.workspace().launch(bundleId(app));
}

void FakePlayerHost::quit(App app)
{
    player(app).running = false;
    test_.workspace().quit(bundleId(app));
}

void FakePlayerHost::setRunning(App app, bool running)
{
    player(app).running = running;
    test_.workspace().setRunning(bundleId(app), running);
}

void FakePlayerHost::play(App app, const Track& track, const QString& state, double position)
{
    Player& p = player(app);
    p.playlist = {track};
    p.current = 0;
    p.state = state;
    p.position = position;
    setRunning(app, true);
}

QVariantMap FakePlayerHost::playerInfo(App app) const
{
    const Player& p = app == App::music ? music_ : spotify_;
    QVariantMap info;
    const QString state = p.state == QStringLiteral("playing") ? QStringLiteral("Playing")
        : p.state == QStringLiteral("paused")                  ? QStringLiteral("Paused")
                                                               : QStringLiteral("Stopped");
    info.insert(QStringLiteral("Player State"), state);
    if (const Track* t = p.track()) {
        info.insert(QStringLiteral("Name"), t->title);
        info.insert(QStringLiteral("Artist"), t->artist);
        info.insert(QStringLiteral("Album"), t->album);
        if (app == App::music) {
            info.insert(QStringLiteral("Total Time"), qlonglong(std::llround(t->durationSeconds * 1000)));
            if (!t->artworkUrl.isEmpty())
                info.insert(QStringLiteral("Artwork URL"), t->artworkUrl);
        } else {
            info.insert(QStringLiteral("Duration"), qlonglong(std::llround(t->durationSeconds * 1000)));
            info.insert(QStringLiteral("Playback Position"), p.position);
            info.insert(QStringLiteral("Artwork URL"), t->artworkUrl);
        }
    }
    return info;
}

void FakePlayerHost::post(App app, const QVariantMap& userInfo)
{
    center_->post(app == App::music ? QStringLiteral("com.apple.Music.playerInfo")
                                    : QStringLiteral("com.spotify.client.PlaybackStateChanged"),
                  userInfo);
}

// The texts

QString FakePlayerHost::pollScript(App app)
{
    if (app == App::music)
        return fromRaw(R"(tell application "Music"
    try
        if player state is stopped then return "STOPPED"
        set tName to name of current track
        set tArtist to artist of current track
        set tAlbum to album of current track
        set tDur to duration of current track
        set tPos to player position
        set tPlaying to (player state is playing) as text
        set tID to database ID of current track as text
        return tName & "|||" & tArtist & "|||" & tAlbum & "|||" & (tDur as text) & "|||" & (tPos as text) & "|||" & tPlaying & "|||" & tID
    on error
        return "STOPPED"
    end try
end tell)");
    return fromRaw(R"(tell application "Spotify"
    try
        if player state is stopped then return "STOPPED"
        set tName to name of current track
        set tArtist to artist of current track
        set tAlbum to album of current track
        set tDur to duration of current track
        set tPos to player position
        set tPlaying to (player state is playing) as text
        set tArt to artwork url of current track
        return tName & "|||" & tArtist & "|||" & tAlbum & "|||" & (tDur as text) & "|||" & (tPos as text) & "|||" & tPlaying & "|||" & tArt
    on error
        return "STOPPED"
    end try
end tell)");
}

QString FakePlayerHost::transportScript(App app, const QString& verb)
{
    return QStringLiteral("tell application \"") + appName(app) + QStringLiteral("\" to ") + verb;
}

QString FakePlayerHost::pauseIfPlayingScript(App app)
{
    return QStringLiteral("tell application \"") + appName(app) + fromRaw(R"("
    try
        if player state is playing then pause
    end try
end tell)");
}

QString FakePlayerHost::musicLoveScript()
{
    return fromRaw(R"(tell application "Music"
    try
        set disliked of current track to false
        set loved of current track to true
    end try
end tell)");
}

QString FakePlayerHost::musicDislikeScript()
{
    return fromRaw(R"(tell application "Music"
    try
        set loved of current track to false
        set disliked of current track to true
    end try
end tell)");
}

QString FakePlayerHost::musicWrappedScript(const QString& statement)
{
    return fromRaw("tell application \"Music\"\n    try\n        ") + statement + fromRaw("\n    end try\nend tell");
}

QString FakePlayerHost::musicReactionScript()
{
    return fromRaw(R"(tell application "Music"
    try
        set l to (loved of current track) as text
        set d to (disliked of current track) as text
        return l & "|" & d
    on error
        return "false|false"
    end try
end tell)");
}

QString FakePlayerHost::musicUpNextScript(const QString& limit)
{
    return fromRaw(R"(tell application "Music"
    try
        set cp to current playlist
        set ct to current track
        set ctName to name of ct
        set ctArtist to artist of ct

        set allNames to name of every track of cp
        set allArtists to artist of every track of cp
        set total to count of allNames

        set foundIdx to 0
        repeat with i from 1 to total
            if (item i of allNames is ctName) and (item i of allArtists is ctArtist) then
                set foundIdx to i
                exit repeat
            end if
        end repeat

        if foundIdx is 0 then return ""

        set startIdx to foundIdx + 1
        set endIdx to foundIdx + )")
        + limit + fromRaw(R"(
        if endIdx > total then set endIdx to total
        if startIdx > total then return ""

        set output to ""
        repeat with i from startIdx to endIdx
            set output to output & i & "|||" & (item i of allNames) & "|||" & (item i of allArtists) & "###"
        end repeat
        return output
    on error
        return ""
    end try
end tell)");
}

QString FakePlayerHost::musicPlayTrackScript(const QString& index)
{
    return fromRaw("tell application \"Music\"\n    try\n        play track ") + index
        + fromRaw(" of current playlist\n    end try\nend tell");
}

QString FakePlayerHost::spotifySaveScript()
{
    return fromRaw(R"(tell application "System Events"
    try
        set spotifyProc to first process whose bundle identifier is "com.spotify.client"
        tell spotifyProc to keystroke "s" using {command down}
    end try
end tell)");
}

// Answering

bool FakePlayerHost::reachable(App app)
{
    Player& p = player(app);
    if (p.hangs) {
        // The runner gives up after its limit; the caller sees the time pass.
        test_.clock().advance(limitMs_ / 1000.0);
        return false;
    }
    return p.running;
}

std::optional<QString> FakePlayerHost::carryOut(App app, const QString& command, std::optional<QString> answer)
{
    commands.append(appName(app) + QStringLiteral(": ") + command);
    return answer;
}

std::optional<QString> FakePlayerHost::answerPoll(App app)
{
    (app == App::music ? musicPolls_ : spotifyPolls_)++;
    if (!reachable(app))
        return std::nullopt;
    Player& p = player(app);
    if (p.pollAnswer)
        return *p.pollAnswer;
    const Track* t = p.track();
    if (p.state == QStringLiteral("stopped") || !t)
        return QStringLiteral("STOPPED");
    const QString duration = app == App::music ? QString::number(t->durationSeconds)
                                               : QString::number(std::llround(t->durationSeconds * 1000));
    const QString last = app == App::music ? QStringLiteral("4711") : t->artworkUrl;
    QStringList fields{t->title,
                       t->artist,
                       t->album,
                       duration,
                       QString::number(p.position),
                       p.state == QStringLiteral("playing") ? QStringLiteral("true") : QStringLiteral("false"),
                       last};
    // Music's own cover, as the players' stand-in reports it.
    if (app == App::music && !t->artworkUrl.isEmpty())
        fields.append(t->artworkUrl);
    return fields.join(QStringLiteral("|||"));
}

std::optional<QString> FakePlayerHost::run(const QString& source, int limitMs)
{
    scripts.append(source);
    limitMs_ = limitMs;
    for (App app : {App::music, App::spotify}) {
        Player& p = player(app);
        if (source == pollScript(app))
            return answerPoll(app);
        if (source == transportScript(app, QStringLiteral("playpause"))) {
            if (!reachable(app))
                return std::nullopt;
            p.state = p.state == QStringLiteral("playing") ? QStringLiteral("paused") : QStringLiteral("playing");
            return carryOut(app, QStringLiteral("playpause"));
        }
        for (const auto& [verb, step] :
             {std::pair{QStringLiteral("next track"), 1}, std::pair{QStringLiteral("previous track"), -1}}) {
            if (source != transportScript(app, verb))
                continue;
            if (!reachable(app))
                return std::nullopt;
            if (p.current + step >= 0 && p.current + step < p.playlist.size())
                p.current += step;
            p.position = 0;
            return carryOut(app, verb);
        }
        const QString seekPrefix = transportScript(app, QStringLiteral("set player position to "));
        if (source.startsWith(seekPrefix)) {
            const QString number = source.mid(seekPrefix.size());
            static const QRegularExpression real(QStringLiteral("\\A-?[0-9]+\\.[0-9]+(e[+-][0-9]+)?\\z"));
            if (!real.match(number).hasMatch())
                break;
            if (!reachable(app))
                return std::nullopt;
            p.position = number.toDouble();
            return carryOut(app, QStringLiteral("seek ") + number);
        }
        if (source == pauseIfPlayingScript(app)) {
            if (!reachable(app))
                return std::nullopt;
            if (p.state == QStringLiteral("playing"))
                p.state = QStringLiteral("paused");
            return carryOut(app, QStringLiteral("pause if playing"));
        }
    }

    Player& m = music_;
    if (source == musicLoveScript()) {
        if (!reachable(App::music))
            return std::nullopt;
        m.disliked = false;
        m.loved = true;
        return carryOut(App::music, QStringLiteral("love"));
    }
    if (source == musicDislikeScript()) {
        if (!reachable(App::music))
            return std::nullopt;
        m.loved = false;
        m.disliked = true;
        return carryOut(App::music, QStringLiteral("dislike"));
    }
    for (const QString& statement : {QStringLiteral("set loved of current track to false"),
                                     QStringLiteral("set disliked of current track to false")}) {
        if (source != musicWrappedScript(statement))
            continue;
        if (!reachable(App::music))
            return std::nullopt;
        (statement.contains(QStringLiteral("loved")) ? m.loved : m.disliked) = false;
        return carryOut(App::music, statement);
    }
    if (source == musicReactionScript()) {
        if (!reachable(App::music))
            return std::nullopt;
        if (m.reactionAnswer)
            return carryOut(App::music, QStringLiteral("reaction"), *m.reactionAnswer);
        const QString text = QStringLiteral("%1|%2").arg(m.loved ? "true" : "false", m.disliked ? "true" : "false");
        return carryOut(App::music, QStringLiteral("reaction"), text);
    }
    static const QRegularExpression upNextLimit(QStringLiteral("set endIdx to foundIdx \\+ (-?[0-9]+)\\n"));
    if (const auto match = upNextLimit.match(source);
        match.hasMatch() && source == musicUpNextScript(match.captured(1))) {
        if (!reachable(App::music))
            return std::nullopt;
        if (m.upNextAnswer)
            return carryOut(App::music, QStringLiteral("up next ") + match.captured(1), *m.upNextAnswer);
        const int limit = match.captured(1).toInt();
        QString output;
        if (const Track* t = m.track()) {
            int found = -1;
            for (int i = 0; i < m.playlist.size() && found < 0; ++i)
                if (m.playlist[i].title == t->title && m.playlist[i].artist == t->artist)
                    found = i;
            for (int i = found + 1; found >= 0 && i < m.playlist.size() && i <= found + limit; ++i)
                output += QStringLiteral("%1|||%2|||%3###").arg(i + 1).arg(m.playlist[i].title, m.playlist[i].artist);
        }
        return carryOut(App::music, QStringLiteral("up next ") + match.captured(1), output);
    }
    static const QRegularExpression playTrack(QStringLiteral("play track (-?[0-9]+) of current playlist"));
    if (const auto match = playTrack.match(source);
        match.hasMatch() && source == musicPlayTrackScript(match.captured(1))) {
        if (!reachable(App::music))
            return std::nullopt;
        const int index = match.captured(1).toInt();
        if (index >= 1 && index <= m.playlist.size()) {
            m.current = index - 1;
            m.position = 0;
            m.state = QStringLiteral("playing");
        }
        return carryOut(App::music, QStringLiteral("play track ") + match.captured(1));
    }
    if (source == spotifySaveScript()) {
        if (!reachable(App::spotify))
            return std::nullopt;
        spotify_.saved = true;
        return carryOut(App::spotify, QStringLiteral("save (keystroke)"));
    }
    unknownScripts.append(source);
    return std::nullopt;
}
