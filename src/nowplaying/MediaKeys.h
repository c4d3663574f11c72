#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// Commands for whatever else is sounding, sent the way a keyboard's media
// keys would. For now the keys are only recorded and logged; posting them to
// the desktop comes with the key-event layer.
class MediaKeys {
public:
    enum class Key : std::uint32_t { playPause = 16, next = 17, previous = 18 };

    static std::optional<Key> keyFromRawValue(std::uint32_t raw);
    static QString keyName(Key key);

    static void send(Key key);

    // The keys sent in this process, oldest first.
    static QList<Key> sentKeys();

    MediaKeys() = delete;

private:
    static void dlog(const QString& message);
};
