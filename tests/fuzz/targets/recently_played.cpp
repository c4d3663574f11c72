// Stored play history of any bytes: what decodes encodes back to the same
// tracks; the manager loads exactly that; recording keeps the list short
// and the save reads back as the list.
#include "FuzzChecks.h"
#include "FuzzContext.h"
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "library/RecentlyPlayedManager.h"
#include "platform/AppContext.h"
#include "platform/UserDefaults.h"

ORVELLA_FUZZ_TARGET(recently_played)
{
    FuzzInput input(data, size);
    const QString title = input.text(16);
    const QString artist = input.text(16);
    const QString source = input.flag() ? QStringLiteral("appleMusic") : QStringLiteral("spotify");
    const QByteArray stored = input.restBytes();

    const std::optional<QList<PlayedTrack>> decoded = RecentlyPlayedManager::decode(stored);
    for (const PlayedTrack& track : decoded.value_or(QList<PlayedTrack>()))
        FUZZ_CHECK(track.playedAt.isValid(), quoted(track.title));
    if (decoded)
        FUZZ_CHECK(RecentlyPlayedManager::decode(RecentlyPlayedManager::encode(*decoded)) == decoded,
                   QStringLiteral("%1 tracks do not survive a save").arg(decoded->size()));

    FuzzContext context;
    UserDefaults& defaults = context.test().context().defaults();
    defaults.setData(RecentlyPlayedManager::kStorageKey, stored);
    RecentlyPlayedManager& history = RecentlyPlayedManager::shared();
    const QList<PlayedTrack> loaded = history.tracks();
    FUZZ_CHECK(loaded == decoded.value_or(QList<PlayedTrack>()), QStringLiteral("loaded other tracks"));

    history.record(title, artist, QStringLiteral("Album"), source);
    const QList<PlayedTrack>& now = history.tracks();
    if (now != loaded) {
        FUZZ_CHECK(now.size() <= RecentlyPlayedManager::kMaxTracks, QStringLiteral("%1 tracks").arg(now.size()));
        FUZZ_CHECK(now.first().title == title && now.first().artist == artist, quoted(now.first().title));
        const std::optional<QByteArray> saved = defaults.data(RecentlyPlayedManager::kStorageKey);
        FUZZ_CHECK(saved && RecentlyPlayedManager::decode(*saved) == now,
                   QStringLiteral("the save reads back otherwise"));
    }
}
