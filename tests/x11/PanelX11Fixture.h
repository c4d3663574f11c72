#pragma once

#include "platform/GlobalPointerWatch.h"
#include "platform/PanelWindowHints.h"
#include "support/TestContext.h"
#include "support/WaitFor.h"
#include "support/X11Probe.h"
#include "support/X11Session.h"

#include <QPoint>

#include <gtest/gtest.h>

#include <memory>

// A panel on the real X server, with the desktop pointer watch and window
// hints, and a second X client to click and type from. The fixture that
// derives from it owns the panel and resets it in its TearDown.
struct PanelX11Fixture : ::testing::Test {
    TestContext test;
    std::unique_ptr<X11Probe> other;
    int closed = 0;

    void SetUp() override
    {
        if (X11Session::display().isEmpty())
            return;
        Platform& platform = test.context().platform();
        platform.globalPointerWatch = GlobalPointerWatch::createX11(X11Session::display());
        platform.panelWindowHints = PanelWindowHints::createX11();
        other = std::make_unique<X11Probe>(X11Session::display());
    }

    GlobalPointerWatch& watch() { return *test.context().platform().globalPointerWatch; }

    // A middle click, which no panel acts on, read by the same watch after
    // everything before it; at the same place, since a press's position is
    // read when the watch takes it.
    void awaitEarlierPresses(QPoint at)
    {
        const int before = markers_;
        const GlobalPointerWatch::Token token = watch().start([this](QPoint, Qt::MouseButton button) {
            if (button == Qt::MiddleButton)
                ++markers_;
        });
        other->click(at, 2);
        EXPECT_TRUE(waitFor([&] { return markers_ > before; }));
        watch().stop(token);
    }

private:
    int markers_ = 0;
};
