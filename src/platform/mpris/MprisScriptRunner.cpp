#include "platform/mpris/MprisScriptRunner.h"

#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/PlayerScripts.h"

#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

const QString kSeparator = QStringLiteral("|||");
const QString kStopped = QStringLiteral("STOPPED");
// Stands in for the marks that would otherwise cut an answer apart.
const QChar kWideBar(0xFF5C);
const QChar kWideHash(0xFF03);

std::optional<qint64> integerText(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^-?[0-9]{1,18}$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return text.toLongLong();
}

std::optional<double> secondsText(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^-?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString numberText(double value) { return QString::number(value, 'f', QLocale::FloatingPointShortest); }

// A field must not make a separator of its own: a mark next to another one,
// or at an end the separator touches, becomes its full-width look-alike.
QString withoutSeparator(const QString& text, QChar mark, QChar lookAlike, bool guardStart)
{
    QString out = text;
    const qsizetype last = text.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        if (text.at(i) != mark)
            continue;
        const bool nextToMark = (i > 0 && text.at(i - 1) == mark) || (i < last && text.at(i + 1) == mark);
        if (nextToMark || i == last || (guardStart && i == 0))
            out[i] = lookAlike;
    }
    return out;
}

QString field(const QString& text) { return withoutSeparator(text, QLatin1Char('|'), kWideBar, true); }

QString recordField(const QString& text) { return withoutSeparator(field(text), QLatin1Char('#'), kWideHash, false); }

qint64 microseconds(double seconds)
{
    const double us = std::max(0.0, seconds) * 1e6;
    if (us >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(std::llround(us));
}

} // namespace

MprisScriptRunner::MprisScriptRunner(std::shared_ptr<MprisPlayerDirectory> players, std::shared_ptr<const Clock> clock)
    : players_(std::move(players))
    , clock_(std::move(clock))
    , positions_{MprisPositionClock(*clock_), MprisPositionClock(*clock_)}
{
    for (const MprisRole role : PlayerApps::allCases) {
        fixedScripts_.insert(PlayerScripts::poll(role), {Command::poll, role});
        fixedScripts_.insert(PlayerScripts::playPause(role), {Command::playPause, role});
        fixedScripts_.insert(PlayerScripts::nextTrack(role), {Command::nextTrack, role});
        fixedScripts_.insert(PlayerScripts::previousTrack(role), {Command::previousTrack, role});
        fixedScripts_.insert(PlayerScripts::pauseIfPlaying(role), {Command::pauseIfPlaying, role});
        fixedScripts_.insert(PlayerScripts::countTracks(role), {Command::countTracks, role});
    }
    players_->bus().connect(QString(), Mpris::kPath, Mpris::kPlayerInterface, QStringLiteral("Seeked"), this,
                            SLOT(onSeeked(QDBusMessage)));
}

std::optional<MprisScriptRunner::Script> MprisScriptRunner::recognise(const QString& source) const
{
    if (const auto found = fixedScripts_.constFind(source); found != fixedScripts_.constEnd())
        return *found;
    for (const MprisRole role : PlayerApps::allCases) {
        if (const auto number = PlayerScripts::seekArgument(role, source)) {
            if (const auto seconds = secondsText(*number))
                return Script{Command::seek, role, *seconds, 0};
            return std::nullopt;
        }
    }
    if (const auto number = PlayerScripts::musicUpNextArgument(source)) {
        if (const auto limit = integerText(*number))
            return Script{Command::upNext, MprisRole::music, 0, *limit};
    }
    if (const auto number = PlayerScripts::musicPlayTrackArgument(source)) {
        if (const auto index = integerText(*number))
            return Script{Command::playTrack, MprisRole::music, 0, *index};
    }
    return std::nullopt;
}

std::optional<QString> MprisScriptRunner::run(const QString& source, int timeoutMs)
{
    const auto script = recognise(source);
    if (!script)
        return std::nullopt;
    const auto player = players_->player(script->role);
    if (!player || timedOut_.contains(player->owner))
        return std::nullopt;
    if (timeoutMs <= 0)
        return std::nullopt;
    const QDeadlineTimer deadline(std::min(timeoutMs, kTimeoutMs));
    return answer(*script, *player, deadline);
}

std::optional<QString> MprisScriptRunner::answer(const Script& script, const MprisPlayerDirectory::Player& player,
                                                 const QDeadlineTimer& deadline)
{
    const MprisRole role = script.role;
    const QString& owner = player.owner;
    switch (script.command) {
    case Command::poll:
        return poll(role, player, deadline);
    case Command::upNext:
        return upNext(player, script.integer, deadline);
    case Command::playTrack:
        return playTrack(player, script.integer, deadline);
    case Command::countTracks:
        return countTracks(player, deadline);
    default:
        break;
    }

    const auto props = properties(owner, Mpris::kPlayerInterface, deadline);
    if (!props)
        return std::nullopt;
    const MprisPlayerState state = MprisPlayerState::fromProperties(*props);
    switch (script.command) {
    case Command::playPause:
    case Command::pauseIfPlaying: {
        const bool toggle = script.command == Command::playPause;
        if (toggle ? !(state.isPlaying() ? state.canPause : state.canPlay) : !(state.isPlaying() && state.canPause))
            return std::nullopt;
        const auto sent = command(owner, Mpris::kPlayerInterface,
                                  toggle ? QStringLiteral("PlayPause") : QStringLiteral("Pause"), {}, deadline);
        if (sent)
            positionOf(role).anchor(owner, positionOf(role).reckon(owner, state), toggle && !state.isPlaying());
        return sent;
    }
    case Command::nextTrack:
    case Command::previousTrack: {
        const bool next = script.command == Command::nextTrack;
        if (!(next ? state.canGoNext : state.canGoPrevious))
            return std::nullopt;
        // The track may start over under the same id; take its position afresh.
        positionOf(role).forgetTrack();
        return command(owner, Mpris::kPlayerInterface, next ? QStringLiteral("Next") : QStringLiteral("Previous"), {},
                       deadline);
    }
    case Command::seek: {
        if (!state.canSeek)
            return std::nullopt;
        const qint64 target = microseconds(script.seconds);
        std::optional<QString> sent;
        if (!state.track.trackId.isEmpty() && state.track.trackId != Mpris::kNoTrack) {
            sent = command(owner, Mpris::kPlayerInterface, QStringLiteral("SetPosition"),
                           {QVariant::fromValue(QDBusObjectPath(state.track.trackId)), QVariant::fromValue(target)},
                           deadline);
        } else {
            const qint64 current = microseconds(positionOf(role).reckon(owner, state));
            sent = command(owner, Mpris::kPlayerInterface, QStringLiteral("Seek"),
                           {QVariant::fromValue(static_cast<qint64>(target - current))}, deadline);
        }
        if (sent) {
            positionOf(role).reckon(owner, state);
            positionOf(role).anchor(owner, static_cast<double>(target) / 1e6, state.isPlaying());
        }
        return sent;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QString> MprisScriptRunner::poll(MprisRole role, const MprisPlayerDirectory::Player& player,
                                               const QDeadlineTimer& deadline)
{
    const auto props = properties(player.owner, Mpris::kPlayerInterface, deadline);
    if (!props)
        return std::nullopt;
    const MprisPlayerState state = MprisPlayerState::fromProperties(*props);
    if (!state.hasTrack())
        return kStopped;
    const MprisTrack& track = state.track;
    const qint64 lengthUs = track.lengthUs.value_or(0);
    // Music gives seconds, Spotify milliseconds.
    const QString duration =
        role == MprisRole::spotify ? QString::number(lengthUs / 1000) : numberText(static_cast<double>(lengthUs) / 1e6);
    const QString position = numberText(positionOf(role).reckon(player.owner, state));
    const QString last = role == MprisRole::spotify ? track.artUrl : track.trackId;
    QStringList fields{field(track.title), field(track.artist),
                       field(track.album), duration,
                       position,           state.isPlaying() ? QStringLiteral("true") : QStringLiteral("false"),
                       field(last)};
    // Music's own cover rides in one more field, so its name need not be searched for.
    if (role == MprisRole::music && !track.artUrl.isEmpty())
        fields.append(field(track.artUrl));
    return fields.join(kSeparator);
}

std::optional<QString> MprisScriptRunner::countTracks(const MprisPlayerDirectory::Player& player,
                                                      const QDeadlineTimer& deadline)
{
    const auto props = properties(player.owner, Mpris::kRootInterface, deadline);
    if (!props)
        return std::nullopt;
    if (!Mpris::flagOf(props->value(QStringLiteral("HasTrackList"))))
        return QStringLiteral("0");
    const auto tracks = trackList(player.owner, deadline);
    return tracks ? std::optional<QString>(QString::number(tracks->size())) : std::nullopt;
}

std::optional<QString> MprisScriptRunner::upNext(const MprisPlayerDirectory::Player& player, qint64 limit,
                                                 const QDeadlineTimer& deadline)
{
    const auto tracks = trackList(player.owner, deadline);
    if (!tracks)
        return std::nullopt;
    const auto metadata = property(player.owner, Mpris::kPlayerInterface, QStringLiteral("Metadata"), deadline);
    if (!metadata)
        return std::nullopt;
    const MprisTrack current = MprisTrack::fromMetadata(Mpris::mapOf(*metadata));
    if (!current.exists() || tracks->isEmpty())
        return QString();

    QList<QDBusObjectPath> ids;
    for (const QString& id : *tracks)
        ids.append(QDBusObjectPath(id));
    const auto reply = call(player.owner, Mpris::kTrackListInterface, QStringLiteral("GetTracksMetadata"),
                            {QVariant::fromValue(ids)}, deadline);
    if (!reply.reply || reply.reply->arguments().isEmpty())
        return std::nullopt;
    QHash<QString, MprisTrack> byId;
    for (const QVariantMap& entry : Mpris::mapListOf(reply.reply->arguments().first())) {
        const MprisTrack track = MprisTrack::fromMetadata(entry);
        byId.insert(track.trackId, track);
    }

    qsizetype found = -1;
    for (qsizetype i = 0; i < tracks->size(); ++i) {
        const MprisTrack track = byId.value(tracks->at(i));
        if (track.title == current.title && track.artist == current.artist) {
            found = i;
            break;
        }
    }
    if (found < 0 || limit <= 0)
        return QString();
    const qsizetype end = static_cast<qsizetype>(std::min<qint64>(found + limit, tracks->size() - 1));
    QString output;
    for (qsizetype i = found + 1; i <= end; ++i) {
        const MprisTrack track = byId.value(tracks->at(i));
        output += QString::number(i + 1) + kSeparator + recordField(track.title) + kSeparator
            + recordField(track.artist) + QStringLiteral("###");
    }
    return output;
}

std::optional<QString> MprisScriptRunner::playTrack(const MprisPlayerDirectory::Player& player, qint64 index,
                                                    const QDeadlineTimer& deadline)
{
    const auto tracks = trackList(player.owner, deadline);
    if (!tracks || index < 1 || index > tracks->size())
        return std::nullopt;
    const auto canControl = property(player.owner, Mpris::kPlayerInterface, QStringLiteral("CanControl"), deadline);
    if (!canControl || !Mpris::flagOf(*canControl))
        return std::nullopt;
    return command(player.owner, Mpris::kTrackListInterface, QStringLiteral("GoTo"),
                   {QVariant::fromValue(QDBusObjectPath(tracks->at(index - 1)))}, deadline);
}

std::optional<QStringList> MprisScriptRunner::trackList(const QString& owner, const QDeadlineTimer& deadline)
{
    const auto has = property(owner, Mpris::kRootInterface, QStringLiteral("HasTrackList"), deadline);
    if (!has || !Mpris::flagOf(*has))
        return std::nullopt;
    const auto tracks = property(owner, Mpris::kTrackListInterface, QStringLiteral("Tracks"), deadline);
    if (!tracks)
        return std::nullopt;
    return Mpris::objectPathListOf(*tracks);
}

std::optional<QVariantMap> MprisScriptRunner::properties(const QString& owner, const QString& interface,
                                                         const QDeadlineTimer& deadline)
{
    const auto result = call(owner, Mpris::kPropertiesInterface, QStringLiteral("GetAll"), {interface}, deadline);
    if (!result.reply || result.reply->arguments().isEmpty())
        return std::nullopt;
    return Mpris::mapOf(result.reply->arguments().first());
}

std::optional<QVariant> MprisScriptRunner::property(const QString& owner, const QString& interface, const QString& name,
                                                    const QDeadlineTimer& deadline)
{
    const auto result = call(owner, Mpris::kPropertiesInterface, QStringLiteral("Get"), {interface, name}, deadline);
    if (!result.reply || result.reply->arguments().isEmpty())
        return std::nullopt;
    const QVariant value = result.reply->arguments().first();
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return value.value<QDBusVariant>().variant();
    return value;
}

std::optional<QString> MprisScriptRunner::command(const QString& owner, const QString& interface, const QString& method,
                                                  const QVariantList& arguments, const QDeadlineTimer& deadline)
{
    if (!call(owner, interface, method, arguments, deadline).reply)
        return std::nullopt;
    return QString();
}

Mpris::CallResult MprisScriptRunner::call(const QString& owner, const QString& interface, const QString& method,
                                          const QVariantList& arguments, const QDeadlineTimer& deadline)
{
    Mpris::CallResult result = Mpris::call(players_->bus(), owner, interface, method, arguments, deadline);
    if (result.timedOut) {
        if (timedOut_.isEmpty())
            dispatchMain(this, [this] { timedOut_.clear(); });
        timedOut_.insert(owner);
    }
    return result;
}

MprisPositionClock& MprisScriptRunner::positionOf(MprisRole role) { return positions_[static_cast<std::size_t>(role)]; }

void MprisScriptRunner::onSeeked(const QDBusMessage& message)
{
    if (message.arguments().isEmpty())
        return;
    const auto us = Mpris::integerOf(message.arguments().first());
    if (!us)
        return;
    for (const MprisRole role : {MprisRole::music, MprisRole::spotify}) {
        const auto player = players_->player(role);
        // Only the player itself may say where it is.
        if (player && player->owner == message.service())
            positionOf(role).seeked(player->owner, *us);
    }
}
