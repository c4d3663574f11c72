// Entry of the sign-in web view tests: like the xcb test executable, with
// what the browser engine needs to start inside a test machine.
#include "support/XvfbTestMain.h"

#include <QCoreApplication>

#include <unistd.h>

int main(int argc, char** argv)
{
    return runTestsOnPrivateXvfb(argc, argv, [] {
        if (::geteuid() == 0) {
            // Chromium refuses its sandbox as root; the test machine has no GPU
            // and a small /dev/shm.
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-dev-shm-usage --disable-gpu");
            qputenv("QT_QUICK_BACKEND", "software");
            qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
        }
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    });
}
