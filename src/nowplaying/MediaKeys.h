#pragma once

#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

// Commands for whatever else is sounding, sent the way a keyboard's media
// keys would. A known browser in front gets the web player's own shortcut
// typed into it instead, which pages follow more reliably; when that fails
// the media keys go out after all. Every send writes one debug-log line.
class MediaKeys {
public:
    enum class Key : std::uint32_t { playPause = 16, next = 17, previous = 18 };

    static std::optional<Key> keyFromRawValue(std::uint32_t raw);
    // The case name, as the log lines show it.
    static QString keyName(Key key);

    // Synchronous: returns when the keystroke was answered or the events
    // were posted.
    static void send(Key key);

    MediaKeys() = delete;

private:
    static const QSet<QString>& browserBundleIDs();
    static QString keystrokeScript(qint64 pid, Key key);
    static void postMediaKeyEvents(Key key);
    static void dlog(const QString& message);
};
