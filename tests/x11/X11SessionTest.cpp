#include "support/X11Session.h"
#include "support/ServerRequirement.h"
#include "support/WaitFor.h"
#include "support/X11Probe.h"

#include <QGuiApplication>
#include <QWidget>

#include <gtest/gtest.h>

// The executable's own pieces: the application really runs on the private X
// server, and openbox and xcompmgr start on it when a test asks for them.
TEST(X11Session, ApplicationRunsOnThePrivateServer)
{
    ORVELLA_REQUIRE_SERVER(!X11Session::display().isEmpty(), X11Session::failure());
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("probe"));
    window.resize(120, 40);
    window.show();
    X11Probe probe(X11Session::display());
    ASSERT_TRUE(probe.isOpen());
    EXPECT_TRUE(waitFor([&] { return probe.findWindowByClass(QStringLiteral("test_x11")).has_value(); }));
}

TEST(X11Session, WindowManagerAndCompositorStartOnRequest)
{
    ORVELLA_REQUIRE_SERVER(!X11Session::display().isEmpty(), X11Session::failure());
    WindowManager openbox;
    ORVELLA_REQUIRE_SERVER(openbox.isRunning(), openbox.failure());
    Compositor xcompmgr;
    ORVELLA_REQUIRE_SERVER(xcompmgr.isRunning(), xcompmgr.failure());
}
