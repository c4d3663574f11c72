#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// Commands for whatever else is sounding. A browser's own media player takes
// them (the one in front, else the one that most recently played); only
// without any browser player do they go out the way a keyboard's media keys
// would. Nothing is ever typed into a page. Every send writes one debug-log
// line.
class MediaKeys {
public:
    enum class Key : std::uint32_t { playPause = 16, next = 17, previous = 18 };

    static std::optional<Key> keyFromRawValue(std::uint32_t raw);
    // The case name, as the log lines show it.
    static QString keyName(Key key);

    // Synchronous: returns when the player answered or the events were posted.
    static void send(Key key);

    MediaKeys() = delete;

private:
    static void postMediaKeyEvents(Key key);
    static void dlog(const QString& message);
};
