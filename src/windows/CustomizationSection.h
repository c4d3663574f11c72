#pragma once

#include "design/OrvellaTheme.h"
#include "panels/OrvellaMenuStyle.h"
#include "windows/SettingsPage.h"

#include <QList>

class MenuStyleManager;
class MenuVisibilityManager;
class PillVisibilityManager;
class QAbstractButton;
class QPainter;
class SettingsToggleRow;
class ThemeManager;

// The Customization page: which elements the pill shows, which sections the
// right-click menu shows, the pill's theme and the menu's style. Every
// control reads and writes the four owners it is given and follows their
// changes; the page keeps nothing of its own.
class CustomizationSection : public SettingsPage {
public:
    CustomizationSection(PillVisibilityManager& pillVis, MenuVisibilityManager& menuVis, ThemeManager& theme,
                         MenuStyleManager& menuStyle, QWidget* parent = nullptr);

    // The eleven switches in display order: the pill's five, then the menu's six.
    const QList<SettingsToggleRow*>& toggles() const { return toggles_; }
    QAbstractButton* themeRow(OrvellaTheme theme) const;
    QAbstractButton* styleSegment(OrvellaMenuStyle style) const;

    // The preview tile of a theme, filling `tile`.
    static void themeSwatch(QPainter& painter, const QRectF& tile, OrvellaTheme theme);

private:
    void showTheme();
    void showStyle();

    ThemeManager& theme_;
    MenuStyleManager& menuStyle_;
    QList<SettingsToggleRow*> toggles_;
    QList<QAbstractButton*> themeRows_;
    QList<QAbstractButton*> segments_;
};
