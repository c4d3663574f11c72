// Search replies of any bytes: an address comes only from a reply that is an
// object with a non-empty "results" array of objects, and it is one of the
// results' "artworkUrl100" at the large size.
#include "FuzzChecks.h"
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "nowplaying/ArtworkLookup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

ORVELLA_FUZZ_TARGET(artwork_search)
{
    FuzzInput input(data, size);
    const QString album = input.text(32);
    const QByteArray reply = input.restBytes();
    const QString rest = QString::fromUtf8(reply);

    const std::optional<QString> address = ArtworkLookup::artworkAddress(reply, album);
    if (!address)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    FUZZ_CHECK(document.isObject(), quoted(rest));
    const QJsonArray results = document.object().value(QStringLiteral("results")).toArray();
    FUZZ_CHECK(!results.isEmpty(), quoted(rest));
    bool offered = false;
    for (const QJsonValue& result : results) {
        FUZZ_CHECK(result.isObject(), quoted(rest));
        const QJsonValue small = result.toObject().value(QStringLiteral("artworkUrl100"));
        if (small.isString()
            && QString(small.toString()).replace(QStringLiteral("100x100"), QStringLiteral("600x600")) == *address)
            offered = true;
    }
    FUZZ_CHECK(offered, quoted(*address));
}
