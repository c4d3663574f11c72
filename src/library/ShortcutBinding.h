#pragma once

#include "platform/GlobalHotKeys.h"

#include <QString>

#include <cstdint>
#include <optional>

class QKeyEvent;

// A key chord as stored: the macOS virtual key code of the key's position on
// a US keyboard and a Carbon modifier mask. On this desktop command is Super,
// option is Alt, control is Ctrl.
struct ShortcutBinding {
    static constexpr std::uint32_t kCommand = GlobalHotKeys::kCommand;
    static constexpr std::uint32_t kShift = GlobalHotKeys::kShift;
    static constexpr std::uint32_t kOption = GlobalHotKeys::kOption;
    static constexpr std::uint32_t kControl = GlobalHotKeys::kControl;

    constexpr ShortcutBinding(std::uint32_t keyCode_, std::uint32_t modifiers_)
        : keyCode(keyCode_)
        , modifiers(modifiers_)
    {}

    std::uint32_t keyCode;
    std::uint32_t modifiers;

    bool operator==(const ShortcutBinding&) const = default;

    // The chord of a key press; nothing without command, shift, option or
    // control held, or for a key that has no virtual key code (a modifier
    // key alone among them). The key is taken by its position when the event
    // names its keycode, otherwise by the key Qt reports.
    static std::optional<ShortcutBinding> from(const QKeyEvent& event);
    // The virtual key code of the pressed key, whatever modifiers are held.
    static std::optional<std::uint32_t> keyCodeOf(const QKeyEvent& event);

    // Modifier glyphs (⌃⌥⇧⌘), a space when there are any, the key's name:
    // for letters, digits and punctuation what the current layout prints on
    // that key, else (and without a display) the US name.
    QString displayString() const;
    // The US name of a key position.
    static QString keyName(std::uint32_t keyCode);
};
