#include "support/XvfbTestMain.h"

#include "support/IsolatedHome.h"
#include "support/X11Session.h"
#include "support/XvfbServer.h"

#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

bool onlyListing(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    return false;
}

} // namespace

int runTestsOnPrivateXvfb(int argc, char** argv, const std::function<void()>& beforeApplication)
{
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<XvfbServer> xvfb;
    if (!onlyListing(argc, argv)) {
        xvfb = std::make_unique<XvfbServer>();
        X11Session::setDisplay(xvfb->isRunning() ? xvfb->display() : QString(), xvfb->failure());
    }
    if (xvfb && xvfb->isRunning()) {
        qputenv("DISPLAY", xvfb->display().toLatin1());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        // The tests see no display and skip (or fail under CI) with the reason.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qunsetenv("WAYLAND_DISPLAY");
    IsolatedHome::installForEveryTest();
    if (beforeApplication)
        beforeApplication();
    int status = 0;
    {
        QApplication app(argc, argv);
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        status = RUN_ALL_TESTS();
    }
    return status;
}
