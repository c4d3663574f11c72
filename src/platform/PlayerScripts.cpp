#include "platform/PlayerScripts.h"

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

QString seekText(App app, const QString& position)
{
    return oneLiner(app, QStringLiteral("set player position to ") + position);
}

QString upNextText(const QString& limit);
QString playTrackText(const QString& playlistIndex)
{
    return tryBlock(tell(App::music), {QStringLiteral("play track %1 of current playlist").arg(playlistIndex)});
}

// Prefix and suffix around the one number in a script text.
struct Frame {
    QString prefix;
    QString suffix;

    static Frame around(const QString& text, const QString& marker)
    {
        const qsizetype at = text.indexOf(marker);
        return {text.left(at), text.mid(at + marker.size())};
    }
    std::optional<QString> inner(const QString& source) const
    {
        if (source.size() < prefix.size() + suffix.size() || !source.startsWith(prefix) || !source.endsWith(suffix))
            return std::nullopt;
        return source.mid(prefix.size(), source.size() - prefix.size() - suffix.size());
    }
};

const QString kMarker = QStringLiteral("\x01");

} // namespace

QString appName(App app) { return PlayerApps::appName(app); }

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

QString seek(App app, double seconds) { return seekText(app, formatSeconds(seconds)); }

QString pauseIfPlaying(App app)
{
    return tryBlock(tell(app), {QStringLiteral("if player state is playing then pause")});
}

QString musicLove()
{
    return tryBlock(tell(App::music),
                    {QStringLiteral("set disliked of current track to false"),
                     QStringLiteral("set loved of current track to true")});
}

QString musicDislike()
{
    return tryBlock(tell(App::music),
                    {QStringLiteral("set loved of current track to false"),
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

QString musicUpNext(int limit) { return upNextText(QString::number(limit)); }

namespace {

QString upNextText(const QString& limit)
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
        QStringLiteral("        set endIdx to foundIdx + ") + limit,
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

} // namespace

QString musicPlayTrack(qint64 playlistIndex) { return playTrackText(QString::number(playlistIndex)); }

QString spotifySaveKeystroke()
{
    const QString key = QStringLiteral("s");
    const QStringList modifiers{QStringLiteral("command down")};
    QString keystroke = QStringLiteral("tell spotifyProc to keystroke \"%1\"").arg(key);
    if (!modifiers.isEmpty())
        keystroke += QStringLiteral(" using {") + modifiers.join(QStringLiteral(", ")) + QLatin1Char('}');
    return tryBlock(
        QStringLiteral("tell application \"System Events\""),
        {QStringLiteral("set spotifyProc to first process whose bundle identifier is \"com.spotify.client\""),
         keystroke});
}

QString countTracks(App app) { return oneLiner(app, QStringLiteral("count tracks")); }

std::optional<QString> seekArgument(App app, const QString& source)
{
    return Frame{seekText(app, QString()), QString()}.inner(source);
}

std::optional<QString> musicUpNextArgument(const QString& source)
{
    static const Frame frame = Frame::around(upNextText(kMarker), kMarker);
    return frame.inner(source);
}

std::optional<QString> musicPlayTrackArgument(const QString& source)
{
    static const Frame frame = Frame::around(playTrackText(kMarker), kMarker);
    return frame.inner(source);
}

} // namespace PlayerScripts
