#pragma once

#include "library/ShortcutBinding.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// The three global shortcuts, in their fixed order.
enum class OrvellaShortcut { playPause, nextTrack, previousTrack };

namespace OrvellaShortcuts {

inline constexpr std::array<OrvellaShortcut, 3> allCases = {OrvellaShortcut::playPause, OrvellaShortcut::nextTrack,
                                                            OrvellaShortcut::previousTrack};

// "playPause", "nextTrack", "previousTrack"; also the id.
QString rawValue(OrvellaShortcut shortcut);
std::optional<OrvellaShortcut> fromRawValue(const QString& raw);
QString displayName(OrvellaShortcut shortcut);
// Position in allCases plus 1: the hot-key id.
std::uint32_t carbonID(OrvellaShortcut shortcut);
ShortcutBinding defaultBinding(OrvellaShortcut shortcut);

} // namespace OrvellaShortcuts
