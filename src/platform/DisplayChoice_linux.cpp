#include "platform/DisplayChoice.h"

#include <X11/Xlib.h>

namespace {

bool namesX11(const QByteArray& platform) { return platform == "xcb" || platform.startsWith("xcb:"); }

} // namespace

DisplayChoice DisplayChoice::decide(const Environment& environment,
                                    const std::function<bool(const QByteArray& display)>& reachable)
{
    DisplayChoice choice;
    const bool configured = !environment.qpaPlatform.isEmpty();
    // A platform chosen by hand other than X11 (offscreen for screenshots)
    // is left alone.
    if (configured && !namesX11(environment.qpaPlatform))
        return choice;
    // Qt would abort on its own with a message about plugins.
    if (environment.display.isEmpty() || !reachable(environment.display)) {
        choice.outcome = Outcome::noDisplay;
        return choice;
    }
    if (configured)
        return choice;
    choice.outcome = environment.waylandDisplay.isEmpty() ? Outcome::x11 : Outcome::xwayland;
    return choice;
}

DisplayChoice DisplayChoice::forThisProcess()
{
    const Environment environment{qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"), qgetenv("QT_QPA_PLATFORM")};
    return decide(environment, [](const QByteArray& display) {
        Display* x = XOpenDisplay(display.constData());
        if (!x)
            return false;
        XCloseDisplay(x);
        return true;
    });
}

namespace {
constexpr char kNoSharedImages[] = "QT_XCB_NO_MITSHM";
}

void DisplayChoice::apply()
{
    const bool onX11 = outcome == Outcome::x11 || outcome == Outcome::xwayland;
    if (onX11)
        qputenv("QT_QPA_PLATFORM", "xcb");
    const bool xcb = onX11 || (outcome == Outcome::asConfigured && qgetenv("QT_QPA_PLATFORM") == "xcb");
    if (xcb && !qEnvironmentVariableIsSet(kNoSharedImages)) {
        qputenv(kNoSharedImages, "1");
        setNoSharedImages = true;
    }
}

void DisplayChoice::restoreEnvironment() const
{
    if (setNoSharedImages)
        qunsetenv(kNoSharedImages);
}

QString DisplayChoice::noDisplaySentence()
{
    return QStringLiteral("Orvella needs an X11 display (X11, or XWayland in a Wayland session) and could not "
                          "reach one, so it does not start.");
}

QString DisplayChoice::logLine() const
{
    if (outcome != Outcome::xwayland)
        return QString();
    return QStringLiteral("Wayland session: running on XWayland (DISPLAY=%1); hot keys work only while an X11 "
                          "window has the focus")
        .arg(QString::fromLocal8Bit(qgetenv("DISPLAY")));
}
