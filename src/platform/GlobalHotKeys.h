#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// System-wide hot keys: a chord registered here reaches the program while any
// application is frontmost. Chords are given as macOS virtual key codes with
// Carbon modifier masks (command 0x100, shift 0x200, option 0x800, control
// 0x1000), the form the shortcut settings store; on X11 command is Super,
// option is Alt, control is Ctrl. A key code names a physical key (see
// KeyPositions), whatever the keyboard layout.
class GlobalHotKeys {
public:
    static constexpr std::uint32_t kCommand = 0x100;
    static constexpr std::uint32_t kShift = 0x200;
    static constexpr std::uint32_t kOption = 0x800;
    static constexpr std::uint32_t kControl = 0x1000;

    struct HotKeyId {
        std::uint32_t signature = 0; // four-character code, big-endian
        std::uint32_t id = 0;
    };
    // One live registration; never 0.
    using Ref = std::uint64_t;
    // Called once per press of a registered chord, when its key goes up
    // again (key repeat while it is held does not call it), with the
    // identifier given at registration, or nothing when the event carries
    // none. By then the grab that the press started is over, so keys that a
    // command types reach other programs. May run on any thread; returns
    // whether the event was handled.
    using Handler = std::function<bool(const std::optional<HotKeyId>& hotKey)>;

    virtual ~GlobalHotKeys() = default;

    // Replaces the handler; it stays until the object goes.
    virtual void installHandler(Handler handler) = 0;
    // Nothing when the chord cannot be had: held by another client or by
    // another registration of this one, a key the keyboard lacks, or no
    // display.
    virtual std::optional<Ref> registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyId hotKey) = 0;
    // Unknown or already removed references are ignored.
    virtual void unregisterHotKey(Ref ref) = 0;
    // Lets go of every grab until resume(), so the chords reach the
    // application (while a new chord is recorded); registrations made
    // meanwhile are checked and kept, and all are taken again on resume().
    // Calls nest.
    virtual void suspend() {}
    virtual void resume() {}
    // What the current keyboard layout prints on the key at a stored code's
    // position, unshifted, as a key cap shows it (letters in upper case);
    // nothing without a display, for keys without a printable symbol and for
    // codes that name no key.
    virtual std::optional<QString> keyLabel(std::uint32_t keyCode)
    {
        (void)keyCode;
        return std::nullopt;
    }

    // Grabs on the root window of an X display (nullptr or empty: $DISPLAY),
    // read on the thread that creates it. With no display every
    // registration is refused.
    static std::unique_ptr<GlobalHotKeys> createX11(const QString& displayName = QString());
};

// Where no desktop-wide keys can be had: every registration is refused.
class StandinGlobalHotKeys final : public GlobalHotKeys {
public:
    void installHandler(Handler) override {}
    std::optional<Ref> registerHotKey(std::uint32_t, std::uint32_t, HotKeyId) override { return std::nullopt; }
    void unregisterHotKey(Ref) override {}
};
