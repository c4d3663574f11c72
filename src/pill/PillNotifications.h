#pragma once

#include <QString>

namespace NotificationName {
// Posted by the pill's long press; the application delegate toggles the
// preview panel.
inline const QString orvellaTogglePreview = QStringLiteral("com.quillfen.orvella.togglePreview");
} // namespace NotificationName
