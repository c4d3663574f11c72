#include "nowplaying/PlayerReadings.h"

#include "platform/OutsideText.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace PlayerReadings {
namespace {

struct PlayerRow {
    double durationToSeconds; // poll answers' duration unit
    int artworkField; // poll answers' field with the artwork address
    bool artworkIsAddress; // the notification's address is cut as one
    QString totalTimeKey;
    QString positionKey; // empty: the notification has none
};

const PlayerRow& row(NowPlayingService::Player player)
{
    static const PlayerRow music{1.0, 7, false, QStringLiteral("Total Time"), QString()};
    static const PlayerRow spotify{1.0 / 1000.0, 6, true, QStringLiteral("Duration"),
                                   QStringLiteral("Playback Position")};
    return player == NowPlayingService::Player::spotify ? spotify : music;
}

// A poll's numeric field: the whole field a C-locale decimal number, else 0.
double readNumber(const QString& field)
{
    static const QRegularExpression pattern(
        QStringLiteral("\\A[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?\\z"));
    if (!pattern.match(field).hasMatch())
        return 0;
    bool ok = false;
    const double value = field.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

// A poll answer's fields, the texts among them cut where they enter.
QStringList pollFields(const QString& answer)
{
    QStringList fields = answer.split(QStringLiteral("|||"), Qt::KeepEmptyParts);
    for (qsizetype i = 0; i < std::min<qsizetype>(3, fields.size()); ++i)
        fields[i] = OutsideText::cut(fields[i]);
    if (fields.size() >= 7)
        fields[6] = OutsideText::address(fields[6].trimmed());
    return fields;
}

std::optional<QString> textValue(const QVariantMap& info, const QString& key)
{
    const auto it = info.constFind(key);
    if (it == info.constEnd() || it->metaType().id() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}

std::optional<QString> outsideText(const QVariantMap& info, const QString& key)
{
    const auto text = textValue(info, key);
    return text ? std::optional<QString>(OutsideText::cut(*text)) : std::nullopt;
}

// Any numeric value; text, booleans and non-finite numbers count as missing.
std::optional<double> numberValue(const QVariantMap& info, const QString& key)
{
    const auto it = info.constFind(key);
    if (it == info.constEnd())
        return std::nullopt;
    switch (it->metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        break;
    default:
        return std::nullopt;
    }
    const double value = it->toDouble();
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<PollReading> readPoll(NowPlayingService::Player player, const QString& answer)
{
    if (answer == QStringLiteral("STOPPED"))
        return std::nullopt;
    const QStringList fields = pollFields(answer);
    if (fields.size() < 6)
        return std::nullopt;
    const PlayerRow& r = row(player);
    PollReading reading;
    reading.title = fields[0];
    reading.artist = fields[1];
    reading.album = fields[2];
    reading.duration = readNumber(fields[3]) * r.durationToSeconds;
    reading.elapsed = readNumber(fields[4]);
    reading.playing = fields[5] == QStringLiteral("true");
    reading.artworkAddress = fields.value(r.artworkField);
    return reading;
}

NotificationReading readNotification(NowPlayingService::Player player, const QVariantMap& userInfo)
{
    const PlayerRow& r = row(player);
    NotificationReading reading;
    reading.state = textValue(userInfo, QStringLiteral("Player State")).value_or(QStringLiteral("Stopped"));
    reading.name = outsideText(userInfo, QStringLiteral("Name"));
    reading.artist = outsideText(userInfo, QStringLiteral("Artist"));
    reading.album = outsideText(userInfo, QStringLiteral("Album"));
    reading.totalMs = numberValue(userInfo, r.totalTimeKey);
    if (!r.positionKey.isEmpty())
        reading.position = numberValue(userInfo, r.positionKey);
    const QString artwork = textValue(userInfo, QStringLiteral("Artwork URL")).value_or(QString());
    reading.artworkAddress = r.artworkIsAddress ? OutsideText::address(artwork) : artwork;
    return reading;
}

} // namespace PlayerReadings
