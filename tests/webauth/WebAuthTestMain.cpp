// Entry of the sign-in web view tests: like the xcb test executable, a
// QApplication on a private Xvfb per test process, with what the browser
// engine needs to start inside a test machine.
#include "support/IsolatedHome.h"
#include "support/X11Session.h"
#include "support/XvfbServer.h"

#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

bool onlyListing(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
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
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qunsetenv("WAYLAND_DISPLAY");
    if (::geteuid() == 0) {
        // Chromium refuses its sandbox as root; the test machine has no GPU
        // and a small /dev/shm.
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-dev-shm-usage --disable-gpu");
        qputenv("QT_QUICK_BACKEND", "software");
        qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    }
    IsolatedHome::installForEveryTest();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int status = 0;
    {
        QApplication app(argc, argv);
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        status = RUN_ALL_TESTS();
    }
    return status;
}
