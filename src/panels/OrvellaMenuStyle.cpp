#include "panels/OrvellaMenuStyle.h"

namespace OrvellaMenuStyles {

QString rawValue(OrvellaMenuStyle style)
{
    switch (style) {
    case OrvellaMenuStyle::liquidGlass:
        return QStringLiteral("liquidGlass");
    case OrvellaMenuStyle::classic:
        return QStringLiteral("classic");
    }
    return QStringLiteral("classic");
}

std::optional<OrvellaMenuStyle> fromRawValue(const QString& raw)
{
    for (OrvellaMenuStyle style : {OrvellaMenuStyle::liquidGlass, OrvellaMenuStyle::classic})
        if (raw == rawValue(style))
            return style;
    return std::nullopt;
}

QString displayName(OrvellaMenuStyle style)
{
    switch (style) {
    case OrvellaMenuStyle::liquidGlass:
        return QStringLiteral("Liquid Glass");
    case OrvellaMenuStyle::classic:
        return QStringLiteral("Classic");
    }
    return QStringLiteral("Classic");
}

} // namespace OrvellaMenuStyles
