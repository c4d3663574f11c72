#pragma once

#include <QString>

#include <memory>

// Synthetic media-key events for the whole desktop. Nothing here types a
// printable key: that would land in whatever text field has the focus.
class KeyEventPoster {
public:
    enum class MediaKey { playPause, next, previous };
    enum class Phase { down, up };

    virtual ~KeyEventPoster() = default;

    // One media-key event to the whole desktop; false when it could not be
    // made (no display, a keyboard without the key). While modifier keys are
    // down (those of the hot key that asked for it) it waits for them, at
    // most a second, so the key arrives without them; events keep their order.
    virtual bool postMediaKey(MediaKey key, Phase phase) = 0;

    // XTest on an X display (empty: $DISPLAY).
    static std::unique_ptr<KeyEventPoster> createX11(const QString& displayName = QString());
};

// Where no synthetic keys can be made: every event is refused.
class StandinKeyEventPoster final : public KeyEventPoster {
public:
    bool postMediaKey(MediaKey, Phase) override { return false; }
};
