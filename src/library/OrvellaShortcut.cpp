#include "library/OrvellaShortcut.h"

namespace OrvellaShortcuts {

QString rawValue(OrvellaShortcut shortcut)
{
    switch (shortcut) {
    case OrvellaShortcut::playPause:
        return QStringLiteral("playPause");
    case OrvellaShortcut::nextTrack:
        return QStringLiteral("nextTrack");
    case OrvellaShortcut::previousTrack:
        return QStringLiteral("previousTrack");
    }
    return QString();
}

std::optional<OrvellaShortcut> fromRawValue(const QString& raw)
{
    for (const OrvellaShortcut shortcut : allCases)
        if (rawValue(shortcut) == raw)
            return shortcut;
    return std::nullopt;
}

QString displayName(OrvellaShortcut shortcut)
{
    switch (shortcut) {
    case OrvellaShortcut::playPause:
        return QStringLiteral("Play / Pause");
    case OrvellaShortcut::nextTrack:
        return QStringLiteral("Next Track");
    case OrvellaShortcut::previousTrack:
        return QStringLiteral("Previous Track");
    }
    return QString();
}

std::uint32_t carbonID(OrvellaShortcut shortcut)
{
    for (std::size_t i = 0; i < allCases.size(); ++i)
        if (allCases[i] == shortcut)
            return std::uint32_t(i + 1);
    return 0;
}

ShortcutBinding defaultBinding(OrvellaShortcut shortcut)
{
    constexpr std::uint32_t commandShift = ShortcutBinding::kCommand | ShortcutBinding::kShift;
    switch (shortcut) {
    case OrvellaShortcut::playPause:
        return ShortcutBinding(49, commandShift);
    case OrvellaShortcut::nextTrack:
        return ShortcutBinding(124, commandShift);
    case OrvellaShortcut::previousTrack:
        return ShortcutBinding(123, commandShift);
    }
    return ShortcutBinding(0, 0);
}

} // namespace OrvellaShortcuts
