#include "platform/mpris/MprisPlayerState.h"

#include "platform/OutsideText.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFileInfo>
#include <QMetaType>
#include <QUrl>

#include <cmath>
#include <limits>

namespace Mpris {
namespace {

std::optional<QDBusArgument> argumentOf(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return std::nullopt;
    return value.value<QDBusArgument>();
}

// A player may wrap a value in one more variant than it should.
QVariant unwrapped(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

std::optional<QString> textOf(const QVariant& raw)
{
    const QVariant value = unwrapped(raw);
    if (value.metaType() == QMetaType::fromType<QString>())
        return value.toString();
    return std::nullopt;
}

std::optional<QString> namesOf(const QVariant& raw)
{
    const QVariant value = unwrapped(raw);
    if (value.metaType() == QMetaType::fromType<QStringList>())
        return value.toStringList().join(QStringLiteral(", "));
    if (const auto argument = argumentOf(value); argument && argument->currentSignature() == QLatin1String("as"))
        return qdbus_cast<QStringList>(*argument).join(QStringLiteral(", "));
    return textOf(value);
}

std::optional<qint64> integerOf(const QVariant& raw)
{
    const QVariant value = unwrapped(raw);
    switch (value.metaType().id()) {
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::ULongLong: {
        const qulonglong unsignedValue = value.toULongLong();
        constexpr auto top = static_cast<qulonglong>(std::numeric_limits<qint64>::max());
        return static_cast<qint64>(std::min(unsignedValue, top));
    }
    case QMetaType::Double: {
        const double real = value.toDouble();
        if (!std::isfinite(real))
            return std::nullopt;
        // Clamped before converting: out of range would be undefined.
        constexpr double top = 9.2233720368547748e18;
        if (real >= top)
            return std::numeric_limits<qint64>::max();
        if (real <= -top)
            return std::numeric_limits<qint64>::min();
        return static_cast<qint64>(real);
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> realOf(const QVariant& raw)
{
    const QVariant value = unwrapped(raw);
    if (value.metaType().id() == QMetaType::Double) {
        const double real = value.toDouble();
        return std::isfinite(real) ? std::optional<double>(real) : std::nullopt;
    }
    if (const auto integer = integerOf(value))
        return static_cast<double>(*integer);
    return std::nullopt;
}

bool flagOf(const QVariant& raw)
{
    const QVariant value = unwrapped(raw);
    return value.metaType().id() == QMetaType::Bool && value.toBool();
}

std::optional<QString> objectPathOf(const QVariant& raw)
{
    const QVariant value = unwrapped(raw);
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return textOf(value);
}

QVariantMap mapOf(const QVariant& raw)
{
    const QVariant value = unwrapped(raw);
    if (value.metaType() == QMetaType::fromType<QVariantMap>())
        return value.toMap();
    if (const auto argument = argumentOf(value); argument && argument->currentSignature() == QLatin1String("a{sv}"))
        return qdbus_cast<QVariantMap>(*argument);
    return {};
}

QList<QVariantMap> mapListOf(const QVariant& raw)
{
    QList<QVariantMap> maps;
    const auto argument = argumentOf(unwrapped(raw));
    if (!argument || argument->currentSignature() != QLatin1String("aa{sv}"))
        return maps;
    argument->beginArray();
    while (!argument->atEnd()) {
        QVariantMap map;
        *argument >> map;
        maps.append(map);
    }
    argument->endArray();
    return maps;
}

QStringList objectPathListOf(const QVariant& raw)
{
    QStringList paths;
    const QVariant value = unwrapped(raw);
    const auto argument = argumentOf(value);
    if (!argument || argument->currentSignature() != QLatin1String("ao"))
        return paths;
    argument->beginArray();
    while (!argument->atEnd()) {
        QDBusObjectPath path;
        *argument >> path;
        paths.append(path.path());
    }
    argument->endArray();
    return paths;
}

CallResult call(const QDBusConnection& bus, const QString& peer, const QString& interface, const QString& method,
                const QVariantList& arguments, const QDeadlineTimer& deadline)
{
    CallResult result;
    const qint64 remaining = deadline.remainingTime();
    if (remaining == 0) {
        result.timedOut = true;
        return result;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(peer, kPath, interface, method);
    message.setArguments(arguments);
    const int timeoutMs = remaining < 0 ? -1 : static_cast<int>(std::max<qint64>(1, remaining));
    QDBusMessage reply = bus.call(message, QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        result.reply = reply;
        return result;
    }
    result.timedOut = reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply") || deadline.hasExpired();
    return result;
}

} // namespace Mpris

MprisTrack MprisTrack::fromMetadata(const QVariantMap& metadata)
{
    MprisTrack track;
    track.trackId = Mpris::objectPathOf(metadata.value(QStringLiteral("mpris:trackid"))).value_or(QString());
    track.title = OutsideText::cut(Mpris::textOf(metadata.value(QStringLiteral("xesam:title"))).value_or(QString()));
    track.artist = OutsideText::cut(Mpris::namesOf(metadata.value(QStringLiteral("xesam:artist"))).value_or(QString()));
    if (track.title.isEmpty() && track.artist.isEmpty()) {
        // An untagged local file goes by its file name, as players show it.
        // Without an artist no cover search runs, so the name stays here.
        const QUrl url(
            OutsideText::address(Mpris::textOf(metadata.value(QStringLiteral("xesam:url"))).value_or(QString())));
        if (url.isLocalFile())
            track.title = OutsideText::cut(QFileInfo(url.fileName()).completeBaseName());
    }
    track.album = OutsideText::cut(Mpris::textOf(metadata.value(QStringLiteral("xesam:album"))).value_or(QString()));
    track.artUrl =
        OutsideText::address(Mpris::textOf(metadata.value(QStringLiteral("mpris:artUrl"))).value_or(QString()));
    if (const auto length = Mpris::integerOf(metadata.value(QStringLiteral("mpris:length"))); length && *length >= 0)
        track.lengthUs = length;
    return track;
}

MprisPlayerState MprisPlayerState::fromProperties(const QVariantMap& properties)
{
    MprisPlayerState state;
    state.playbackStatus = Mpris::textOf(properties.value(QStringLiteral("PlaybackStatus"))).value_or(QString());
    state.track = MprisTrack::fromMetadata(Mpris::mapOf(properties.value(QStringLiteral("Metadata"))));
    state.positionUs = Mpris::integerOf(properties.value(QStringLiteral("Position")));
    if (const auto rate = Mpris::realOf(properties.value(QStringLiteral("Rate"))); rate && *rate > 0)
        state.rate = *rate;
    state.canPlay = Mpris::flagOf(properties.value(QStringLiteral("CanPlay")));
    state.canPause = Mpris::flagOf(properties.value(QStringLiteral("CanPause")));
    state.canGoNext = Mpris::flagOf(properties.value(QStringLiteral("CanGoNext")));
    state.canGoPrevious = Mpris::flagOf(properties.value(QStringLiteral("CanGoPrevious")));
    state.canSeek = Mpris::flagOf(properties.value(QStringLiteral("CanSeek")));
    state.canControl = Mpris::flagOf(properties.value(QStringLiteral("CanControl")));
    return state;
}
