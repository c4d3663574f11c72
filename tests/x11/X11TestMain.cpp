// Entry of the xcb test executable.
#include "support/XvfbTestMain.h"

#include <QByteArray>
#include <QtGlobal>

int main(int argc, char** argv)
{
    return runTestsOnPrivateXvfb(argc, argv, [] {
        // No session bus: with a display and no bus address, Qt's accessibility
        // bridge would have libdbus autolaunch one through X (and leak doing
        // so). A test that needs a bus starts its own.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvella-x11-tests-have-no-session-bus");
    });
}
