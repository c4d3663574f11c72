#include "nowplaying/PlayerScripts.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace PlayerScripts {
namespace {

QString lines(const QStringList& parts) { return parts.join(QLatin1Char('\n')); }

QString tell(App app) { return QStringLiteral("tell application \"%1\"").arg(appName(app)); }

// "tell application "X"", "    try", the body at 8 spaces, "    end try", "end tell".
QString tryBlock(const QString& tellLine, const QStringList& body)
{
    QStringList parts{tellLine, QStringLiteral("    try")};
    for (const QString& line : body)
        parts.append(QStringLiteral("        ") + line);
    parts.append(QStringLiteral("    end try"));
    parts.append(QStringLiteral("end tell"));
    return lines(parts);
}

QString oneLiner(App app, const QString& verb) { return tell(app) + QStringLiteral(" to ") + verb; }

} // namespace

QString appName(App app) { return app == App::music ? QStringLiteral("Music") : QStringLiteral("Spotify"); }

QString poll(App app)
{
    const bool music = app == App::music;
    return lines({
        tell(app),
        QStringLiteral("    try"),
        QStringLiteral("        if player state is stopped then return \"STOPPED\""),
        QStringLiteral("        set tName to name of current track"),
        QStringLiteral("        set tArtist to artist of current track"),
        QStringLiteral("        set tAlbum to album of current track"),
        QStringLiteral("        set tDur to duration of current track"),
        QStringLiteral("        set tPos to player position"),
        QStringLiteral("        set tPlaying to (player state is playing) as text"),
        music ? QStringLiteral("        set tID to database ID of current track as text")
              : QStringLiteral("        set tArt to artwork url of current track"),
        QStringLiteral("        return tName & \"|||\" & tArtist & \"|||\" & tAlbum & \"|||\" & (tDur as text) & "
                       "\"|||\" & (tPos as text) & \"|||\" & tPlaying & \"|||\" & ")
            + (music ? QStringLiteral("tID") : QStringLiteral("tArt")),
        QStringLiteral("    on error"),
        QStringLiteral("        return \"STOPPED\""),
        QStringLiteral("    end try"),
        QStringLiteral("end tell"),
    });
}

QString playPause(App app) { return oneLiner(app, QStringLiteral("playpause")); }
QString nextTrack(App app) { return oneLiner(app, QStringLiteral("next track")); }
QString previousTrack(App app) { return oneLiner(app, QStringLiteral("previous track")); }

QString formatSeconds(double seconds)
{
    QString text = QString::number(seconds, 'g', QLocale::FloatingPointShortest);
    if (std::isfinite(seconds) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString seek(App app, double seconds)
{
    return oneLiner(app, QStringLiteral("set player position to ") + formatSeconds(seconds));
}

QString pauseIfPlaying(App app)
{
    return tryBlock(tell(app), {QStringLiteral("if player state is playing then pause")});
}

QString musicLove()
{
    return tryBlock(tell(App::music), {QStringLiteral("set disliked of current track to false"),
                                       QStringLiteral("set loved of current track to true")});
}

QString musicDislike()
{
    return tryBlock(tell(App::music), {QStringLiteral("set loved of current track to false"),
                                       QStringLiteral("set disliked of current track to true")});
}

QString musicWrapped(const QString& statement) { return tryBlock(tell(App::music), {statement}); }

QString musicReaction()
{
    return lines({
        tell(App::music),
        QStringLiteral("    try"),
        QStringLiteral("        set l to (loved of current track) as text"),
        QStringLiteral("        set d to (disliked of current track) as text"),
        QStringLiteral("        return l & \"|\" & d"),
        QStringLiteral("    on error"),
        QStringLiteral("        return \"false|false\""),
        QStringLiteral("    end try"),
        QStringLiteral("end tell"),
    });
}

QString musicUpNext(int limit)
{
    return lines({
        tell(App::music),
        QStringLiteral("    try"),
        QStringLiteral("        set cp to current playlist"),
        QStringLiteral("        set ct to current track"),
        QStringLiteral("        set ctName to name of ct"),
        QStringLiteral("        set ctArtist to artist of ct"),
        QString(),
        QStringLiteral("        set allNames to name of every track of cp"),
        QStringLiteral("        set allArtists to artist of every track of cp"),
        QStringLiteral("        set total to count of allNames"),
        QString(),
        QStringLiteral("        set foundIdx to 0"),
        QStringLiteral("        repeat with i from 1 to total"),
        QStringLiteral("            if (item i of allNames is ctName) and (item i of allArtists is ctArtist) then"),
        QStringLiteral("                set foundIdx to i"),
        QStringLiteral("                exit repeat"),
        QStringLiteral("            end if"),
        QStringLiteral("        end repeat"),
        QString(),
        QStringLiteral("        if foundIdx is 0 then return \"\""),
        QString(),
        QStringLiteral("        set startIdx to foundIdx + 1"),
        QStringLiteral("        set endIdx to foundIdx + %1").arg(limit),
        QStringLiteral("        if endIdx > total then set endIdx to total"),
        QStringLiteral("        if startIdx > total then return \"\""),
        QString(),
        QStringLiteral("        set output to \"\""),
        QStringLiteral("        repeat with i from startIdx to endIdx"),
        QStringLiteral("            set output to output & i & \"|||\" & (item i of allNames) & \"|||\" & "
                       "(item i of allArtists) & \"###\""),
        QStringLiteral("        end repeat"),
        QStringLiteral("        return output"),
        QStringLiteral("    on error"),
        QStringLiteral("        return \"\""),
        QStringLiteral("    end try"),
        QStringLiteral("end tell"),
    });
}

QString musicPlayTrack(qint64 playlistIndex)
{
    return tryBlock(tell(App::music), {QStringLiteral("play track %1 of current playlist").arg(playlistIndex)});
}

QString spotifySaveKeystroke()
{
    const QString key = QStringLiteral("s");
    const QStringList modifiers{QStringLiteral("command down")};
    QString keystroke = QStringLiteral("tell spotifyProc to keystroke \"%1\"").arg(key);
    if (!modifiers.isEmpty())
        keystroke += QStringLiteral(" using {") + modifiers.join(QStringLiteral(", ")) + QLatin1Char('}');
    return tryBlock(QStringLiteral("tell application \"System Events\""),
                    {QStringLiteral("set spotifyProc to first process whose bundle identifier is \"com.spotify.client\""),
                     keystroke});
}

} // namespace PlayerScripts
