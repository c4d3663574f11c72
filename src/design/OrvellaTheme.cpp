#include "design/OrvellaTheme.h"

namespace OrvellaThemes {

QList<OrvellaTheme> allCases()
{
    return {OrvellaTheme::albumArt, OrvellaTheme::classic, OrvellaTheme::midnight,
            OrvellaTheme::warmth,   OrvellaTheme::tide,    OrvellaTheme::dusk};
}

QString rawValue(OrvellaTheme theme)
{
    switch (theme) {
    case OrvellaTheme::albumArt:
        return QStringLiteral("albumArt");
    case OrvellaTheme::classic:
        return QStringLiteral("classic");
    case OrvellaTheme::midnight:
        return QStringLiteral("midnight");
    case OrvellaTheme::warmth:
        return QStringLiteral("warmth");
    case OrvellaTheme::tide:
        return QStringLiteral("tide");
    case OrvellaTheme::dusk:
        return QStringLiteral("dusk");
    }
    return {};
}

std::optional<OrvellaTheme> fromRawValue(const QString& raw)
{
    for (OrvellaTheme theme : allCases())
        if (rawValue(theme) == raw)
            return theme;
    return std::nullopt;
}

QString displayName(OrvellaTheme theme)
{
    switch (theme) {
    case OrvellaTheme::albumArt:
        return QStringLiteral("Album Art");
    case OrvellaTheme::classic:
        return QStringLiteral("Classic");
    case OrvellaTheme::midnight:
        return QStringLiteral("Midnight");
    case OrvellaTheme::warmth:
        return QStringLiteral("Warmth");
    case OrvellaTheme::tide:
        return QStringLiteral("Tide");
    case OrvellaTheme::dusk:
        return QStringLiteral("Dusk");
    }
    return {};
}

std::optional<QColor> staticTint(OrvellaTheme theme)
{
    switch (theme) {
    case OrvellaTheme::midnight:
        return QColor::fromRgbF(0, 0, 0);
    case OrvellaTheme::warmth:
        return QColor::fromRgbF(0.85f, 0.48f, 0.30f);
    case OrvellaTheme::tide:
        return QColor::fromRgbF(0.30f, 0.62f, 0.85f);
    case OrvellaTheme::dusk:
        return QColor::fromRgbF(0.62f, 0.42f, 0.85f);
    default:
        return std::nullopt;
    }
}

} // namespace OrvellaThemes
