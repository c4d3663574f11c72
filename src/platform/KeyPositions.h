#pragma once

#include <cstdint>
#include <optional>

// Where a stored key code sits on the keyboard. Shortcuts are stored as macOS
// virtual key codes, which name positions on a US keyboard; here each one is
// tied to the X keycode of the same physical key (evdev code + 8), so a chord
// is grabbed and recorded by position and means the same key on every
// layout. No display is needed.
namespace KeyPositions {

// The stored code of the key at an X keycode; nothing for keys that have no
// stored code (modifiers, media keys).
std::optional<std::uint32_t> virtualKeyCode(std::uint32_t x11Keycode);
// The X keycode of a stored code; nothing for codes that name no key.
std::optional<std::uint32_t> x11Keycode(std::uint32_t virtualKeyCode);

} // namespace KeyPositions
