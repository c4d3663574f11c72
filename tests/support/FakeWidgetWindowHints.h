#pragma once

#include "platform/WidgetWindowHints.h"

#include <QList>

#include <optional>

// Records what the widget window asks of the desktop; the test says whether
// a pointer button is held.
class FakeWidgetWindowHints final : public WidgetWindowHints {
public:
    void apply(QWindow& window, bool aboveAtStart) override
    {
        applied.append(&window);
        above = aboveAtStart;
    }
    void setAbove(QWindow&, bool on) override
    {
        above = on;
        aboveChanges.append(on);
    }
    bool isPointerButtonDown() override { return buttonDown; }

    QList<QWindow*> applied;
    std::optional<bool> above;
    QList<bool> aboveChanges;
    bool buttonDown = false;
};
