// MPRIS player properties and metadata of any shape, built from the bytes
// as the D-Bus layer would hand them over (Qt cannot demarshal raw message
// bytes): the state read from them, and the notification made from it, hold
// only finite, non-negative times and known player states.
#include "FuzzChecks.h"
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "platform/mpris/MprisNotificationCenter.h"
#include "platform/mpris/MprisPlayerState.h"

#include <QDBusVariant>

#include <cmath>

namespace {

const QStringList kPropertyKeys = {QStringLiteral("PlaybackStatus"), QStringLiteral("Metadata"),
                                   QStringLiteral("Position"),       QStringLiteral("Rate"),
                                   QStringLiteral("CanPlay"),        QStringLiteral("CanPause"),
                                   QStringLiteral("CanGoNext"),      QStringLiteral("CanGoPrevious"),
                                   QStringLiteral("CanSeek"),        QStringLiteral("CanControl")};
const QStringList kMetadataKeys = {QStringLiteral("mpris:trackid"), QStringLiteral("xesam:title"),
                                   QStringLiteral("xesam:artist"),  QStringLiteral("xesam:album"),
                                   QStringLiteral("mpris:artUrl"),  QStringLiteral("mpris:length")};
const QStringList kStates = {QStringLiteral("Playing"), QStringLiteral("Paused"), QStringLiteral("Stopped")};

void checkNumber(const QVariantMap& info, const QString& key)
{
    if (!info.contains(key))
        return;
    const QVariant value = info.value(key);
    FUZZ_CHECK(value.typeId() == QMetaType::Double, key + QStringLiteral(" is ") + value.typeName());
    FUZZ_CHECK(std::isfinite(value.toDouble()) && value.toDouble() >= 0,
               key + QStringLiteral(" %1").arg(value.toDouble()));
}

} // namespace

ORVELLA_FUZZ_TARGET(mpris_metadata)
{
    FuzzInput input(data, size);
    QVariantMap properties = input.map(kPropertyKeys);
    // Most inputs carry a metadata map of the expected keys, in one of the
    // wrappings players really send.
    const std::uint8_t wrapping = input.byte();
    if (wrapping % 4 != 0) {
        const QVariantMap metadata = input.map(kMetadataKeys);
        properties.insert(QStringLiteral("Metadata"),
                          wrapping % 4 == 1 ? QVariant(metadata)
                                            : QVariant::fromValue(QDBusVariant(QVariant(metadata))));
        const MprisTrack direct = MprisTrack::fromMetadata(metadata);
        FUZZ_CHECK(!direct.lengthUs || *direct.lengthUs >= 0, QStringLiteral("length %1").arg(*direct.lengthUs));
    }

    const MprisPlayerState state = MprisPlayerState::fromProperties(properties);
    FUZZ_CHECK(std::isfinite(state.rate) && state.rate > 0, QStringLiteral("rate %1").arg(state.rate));
    FUZZ_CHECK(!state.track.lengthUs || *state.track.lengthUs >= 0,
               QStringLiteral("length %1").arg(*state.track.lengthUs));
    FUZZ_CHECK(!state.hasTrack() || state.track.exists(), quoted(state.track.title));

    for (const MprisRole role : {MprisRole::music, MprisRole::spotify}) {
        const QVariantMap info = MprisNotificationCenter::userInfo(role, state);
        FUZZ_CHECK(kStates.contains(info.value(QStringLiteral("Player State")).toString()),
                   quoted(info.value(QStringLiteral("Player State")).toString()));
        checkNumber(info, QStringLiteral("Total Time"));
        checkNumber(info, QStringLiteral("Duration"));
        checkNumber(info, QStringLiteral("Playback Position"));
        for (const QString& key :
             {QStringLiteral("Name"), QStringLiteral("Artist"), QStringLiteral("Album"), QStringLiteral("Artwork URL")})
            FUZZ_CHECK(!info.contains(key) || info.value(key).typeId() == QMetaType::QString, key);
    }
}
