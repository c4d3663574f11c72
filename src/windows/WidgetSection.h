#pragma once

#include "windows/SettingsPage.h"

#include <QList>

class QPushButton;
class SettingsToggleRow;
class WidgetManager;

// The Widget page: shows or hides the floating widget, keeps it on top,
// chooses its elements and puts it back in its default place. Every control
// reads and writes the widget owner and follows its changes.
class WidgetSection : public SettingsPage {
public:
    explicit WidgetSection(WidgetManager& widget, QWidget* parent = nullptr);

    // The eight switches in display order: "Show widget", "Always on top",
    // then the six elements.
    const QList<SettingsToggleRow*>& toggles() const { return toggles_; }
    QPushButton* resetButton() const { return reset_; }

private:
    QList<SettingsToggleRow*> toggles_;
    QPushButton* reset_ = nullptr;
};
