#pragma once

#include <QString>

#include <optional>

// How the right-click menu looks; the raw values are also the stored texts.
enum class OrvellaMenuStyle { liquidGlass, classic };

namespace OrvellaMenuStyles {
QString rawValue(OrvellaMenuStyle style);
// Any other text gives none.
std::optional<OrvellaMenuStyle> fromRawValue(const QString& raw);
QString displayName(OrvellaMenuStyle style);
} // namespace OrvellaMenuStyles
