#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

enum class OrvellaTheme { albumArt, classic, midnight, warmth, tide, dusk };

namespace OrvellaThemes {
QList<OrvellaTheme> allCases();
QString rawValue(OrvellaTheme theme);
std::optional<OrvellaTheme> fromRawValue(const QString& raw);
QString displayName(OrvellaTheme theme);
// The fixed accent of a theme; none for albumArt and classic.
std::optional<QColor> staticTint(OrvellaTheme theme);
} // namespace OrvellaThemes
