#include "nowplaying/MediaKeys.h"

#include "platform/AppContext.h"
#include "platform/DebugLog.h"

namespace {

// Lives in the context, so every test starts with none sent.
struct SentKeyRecord {
    QList<MediaKeys::Key> keys;
};

} // namespace

std::optional<MediaKeys::Key> MediaKeys::keyFromRawValue(std::uint32_t raw)
{
    switch (raw) {
    case 16:
        return Key::playPause;
    case 17:
        return Key::next;
    case 18:
        return Key::previous;
    default:
        return std::nullopt;
    }
}

QString MediaKeys::keyName(Key key)
{
    switch (key) {
    case Key::playPause:
        return QStringLiteral("playPause");
    case Key::next:
        return QStringLiteral("next");
    case Key::previous:
        return QStringLiteral("previous");
    }
    return QString();
}

void MediaKeys::send(Key key)
{
    // No frontmost application is known yet, so every key is a broadcast.
    const QString front = QStringLiteral("?");
    dlog(QStringLiteral("MediaKey %1 \u2192 broadcast (front=%2)").arg(keyName(key), front));
    AppContext::current().shared<SentKeyRecord>().keys.append(key);
}

QList<MediaKeys::Key> MediaKeys::sentKeys() { return AppContext::current().shared<SentKeyRecord>().keys; }

void MediaKeys::dlog(const QString& message) { AppContext::current().log().append(QString(), message); }
