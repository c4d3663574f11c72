#pragma once

#include <QString>

#include <memory>
#include <optional>

// Synthetic key events: the desktop's media keys, and the System Events
// keystroke script that types a key into one application's process.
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

    // Carries out the keystroke script of this form only:
    //   tell application "System Events" / try / set p to first process whose
    //   unix id is <pid> / tell p to keystroke "<key>"[ using {shift down}] /
    //   return "OK" / on error errMsg / return "ERR: " & errMsg / end try / end tell
    // and answers as the script would: "OK", or "ERR: " with the reason.
    // Any other text gets no answer.
    virtual std::optional<QString> runKeystrokeScript(const QString& source) = 0;

    // XTest on an X display (empty: $DISPLAY). The keystroke goes to the
    // focused window, and only while the active window belongs to the pid.
    static std::unique_ptr<KeyEventPoster> createX11(const QString& displayName = QString());
};
