#include "nowplaying/MediaKeys.h"

#include "platform/AppContext.h"
#include "platform/BrowserPlayers.h"
#include "platform/DebugLog.h"
#include "platform/FrontmostApplication.h"
#include "platform/KeyEventPoster.h"

namespace {

std::optional<FrontmostApplication::Application> frontmostApplication()
{
    return AppContext::current().platform().frontmostApplication->frontmost();
}

KeyEventPoster::MediaKey posterKey(MediaKeys::Key key)
{
    switch (key) {
    case MediaKeys::Key::playPause:
        return KeyEventPoster::MediaKey::playPause;
    case MediaKeys::Key::next:
        return KeyEventPoster::MediaKey::next;
    case MediaKeys::Key::previous:
        return KeyEventPoster::MediaKey::previous;
    }
    return KeyEventPoster::MediaKey::playPause;
}

BrowserPlayers::Command browserCommand(MediaKeys::Key key)
{
    switch (key) {
    case MediaKeys::Key::playPause:
        return BrowserPlayers::Command::playPause;
    case MediaKeys::Key::next:
        return BrowserPlayers::Command::next;
    case MediaKeys::Key::previous:
        return BrowserPlayers::Command::previous;
    }
    return BrowserPlayers::Command::playPause;
}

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
    const auto front = frontmostApplication();
    const QString frontId = front && !front->bundleId.isEmpty() ? front->bundleId : QStringLiteral("?");

    BrowserPlayers& browsers = *AppContext::current().platform().browserPlayers;
    if (const auto delivery = browsers.send(browserCommand(key), front ? front->pid : 0)) {
        if (delivery->taken)
            dlog(
                QStringLiteral("MediaKey %1 \u2192 player %2 (front=%3)").arg(keyName(key), delivery->player, frontId));
        else
            dlog(QStringLiteral("MediaKey %1 \u2192 player %2 FAILED").arg(keyName(key), delivery->player));
        // A media key now would reach the same browser a second time.
        return;
    }

    dlog(QStringLiteral("MediaKey %1 \u2192 broadcast (front=%2)").arg(keyName(key), frontId));
    postMediaKeyEvents(key);
}

void MediaKeys::postMediaKeyEvents(Key key)
{
    KeyEventPoster& poster = *AppContext::current().platform().keyEventPoster;
    // An event that cannot be made is skipped; the other still goes.
    poster.postMediaKey(posterKey(key), KeyEventPoster::Phase::down);
    poster.postMediaKey(posterKey(key), KeyEventPoster::Phase::up);
}

void MediaKeys::dlog(const QString& message) { AppContext::current().log().append(QString(), message); }
