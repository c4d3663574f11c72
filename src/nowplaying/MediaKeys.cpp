#include "nowplaying/MediaKeys.h"

#include "platform/AppContext.h"
#include "platform/DebugLog.h"
#include "platform/FrontmostApplication.h"
#include "platform/KeyEventPoster.h"

#include <QStringList>

namespace {

std::optional<FrontmostApplication::Application> frontmostApplication()
{
    FrontmostApplication* query = AppContext::current().platform().frontmostApplication.get();
    return query ? query->frontmost() : std::nullopt;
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

const QSet<QString>& MediaKeys::browserBundleIDs()
{
    static const QSet<QString> ids = {
        QStringLiteral("com.google.Chrome"),
        QStringLiteral("com.google.Chrome.canary"),
        QStringLiteral("company.thebrowser.Browser"),
        QStringLiteral("com.apple.Safari"),
        QStringLiteral("com.apple.SafariTechnologyPreview"),
        QStringLiteral("org.mozilla.firefox"),
        QStringLiteral("com.microsoft.edgemac"),
        QStringLiteral("com.brave.Browser"),
        QStringLiteral("com.brave.Browser.beta"),
        QStringLiteral("com.brave.Browser.nightly"),
        QStringLiteral("com.vivaldi.Vivaldi"),
        QStringLiteral("com.operasoftware.Opera"),
    };
    return ids;
}

QString MediaKeys::keystrokeScript(qint64 pid, Key key)
{
    const QString keyText = key == Key::playPause ? QStringLiteral("\" \"")
        : key == Key::next                        ? QStringLiteral("\"N\"")
                                                  : QStringLiteral("\"P\"");
    const QString modifier = key == Key::playPause ? QString() : QStringLiteral(" using {shift down}");
    return QStringList{
        QStringLiteral("tell application \"System Events\""),
        QStringLiteral("    try"),
        QStringLiteral("        set p to first process whose unix id is %1").arg(pid),
        QStringLiteral("        tell p to keystroke %1%2").arg(keyText, modifier),
        QStringLiteral("        return \"OK\""),
        QStringLiteral("    on error errMsg"),
        QStringLiteral("        return \"ERR: \" & errMsg"),
        QStringLiteral("    end try"),
        QStringLiteral("end tell"),
    }
        .join(QLatin1Char('\n'));
}

void MediaKeys::send(Key key)
{
    const auto forLog = frontmostApplication();
    const QString frontId = forLog && !forLog->bundleId.isEmpty() ? forLog->bundleId : QStringLiteral("?");

    const auto front = frontmostApplication();
    if (front && !front->bundleId.isEmpty() && browserBundleIDs().contains(front->bundleId)) {
        const qint64 pid = front->pid;
        KeyEventPoster* poster = AppContext::current().platform().keyEventPoster.get();
        const QString reply = poster ? poster->runKeystrokeScript(keystrokeScript(pid, key)).value_or(QString())
                                     : QString();
        if (reply == QLatin1String("OK")) {
            dlog(QStringLiteral("MediaKey %1 \u2192 keystroke pid %2 (%3)").arg(keyName(key)).arg(pid).arg(frontId));
            return;
        }
        // The script's error text stays out of the log.
        dlog(QStringLiteral("MediaKey %1 \u2192 keystroke FAILED for pid %2").arg(keyName(key)).arg(pid));
    }

    dlog(QStringLiteral("MediaKey %1 \u2192 broadcast (front=%2)").arg(keyName(key), frontId));
    postMediaKeyEvents(key);
}

void MediaKeys::postMediaKeyEvents(Key key)
{
    KeyEventPoster* poster = AppContext::current().platform().keyEventPoster.get();
    if (!poster)
        return;
    // An event that cannot be made is skipped; the other still goes.
    poster->postMediaKey(posterKey(key), KeyEventPoster::Phase::down);
    poster->postMediaKey(posterKey(key), KeyEventPoster::Phase::up);
}

void MediaKeys::dlog(const QString& message) { AppContext::current().log().append(QString(), message); }
