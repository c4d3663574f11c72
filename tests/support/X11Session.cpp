#include "support/X11Session.h"

#include "support/TestContext.h"
#include "support/WaitFor.h"

#include <QGuiApplication>
#include <QStandardPaths>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>

namespace {

QString& storedDisplay()
{
    static QString value;
    return value;
}

QString& storedFailure()
{
    static QString value = QStringLiteral("the X server was not started");
    return value;
}

// A window manager that follows the usual conventions names its check
// window on the root.
bool hasWindowManager(const QString& display)
{
    Display* x = XOpenDisplay(display.toLatin1().constData());
    if (!x)
        return false;
    const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW, &type, &format,
                                          &count, &after, &data)
            == Success
        && type == XA_WINDOW && count == 1;
    if (data)
        XFree(data);
    XCloseDisplay(x);
    return found;
}

bool listsClient(Display* x, Window window)
{
    const Atom clientList = XInternAtom(x, "_NET_CLIENT_LIST", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool listed = false;
    if (XGetWindowProperty(x, DefaultRootWindow(x), clientList, 0, 4096, False, XA_WINDOW, &type, &format, &count,
                           &after, &data)
            == Success
        && type == XA_WINDOW) {
        const long* ids = reinterpret_cast<const long*>(data);
        for (unsigned long i = 0; i < count && !listed; ++i)
            listed = Window(ids[i]) == window;
    }
    if (data)
        XFree(data);
    return listed;
}

// The window manager names itself before its event loop runs, and a window
// mapped in between can wait unmanaged until some later event wakes it. A
// probe window, asked again until it is managed, shows the loop is running.
bool managesWindows(const QString& display)
{
    Display* x = XOpenDisplay(display.toLatin1().constData());
    if (!x)
        return false;
    const Window probe = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    const bool managed = waitFor([&] {
        XMapWindow(x, probe);
        XSync(x, False);
        return listsClient(x, probe);
    });
    XDestroyWindow(x, probe);
    XSync(x, False);
    waitFor([&] { return !listsClient(x, probe); }, std::chrono::seconds(5));
    XCloseDisplay(x);
    return managed;
}

bool hasCompositor(const QString& display)
{
    Display* x = XOpenDisplay(display.toLatin1().constData());
    if (!x)
        return false;
    const Atom selection = XInternAtom(x, "_NET_WM_CM_S0", False);
    const bool owned = XGetSelectionOwner(x, selection) != None;
    XCloseDisplay(x);
    return owned;
}

std::unique_ptr<ChildProcess> start(const QString& program, const QStringList& arguments, const QString& display)
{
    ChildProcess::Options options;
    options.arguments = QStringList{program} + arguments;
    options.environment.insert("DISPLAY", display.toLatin1());
    return std::make_unique<ChildProcess>(options);
}

} // namespace

namespace X11Session {
QString display() { return storedDisplay(); }
QString failure() { return storedFailure(); }
void setDisplay(const QString& display, const QString& failure)
{
    storedDisplay() = display;
    storedFailure() = failure;
}
void roundTrip()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display())
        return;
    XSync(x11->display(), False);
    TestContext::flushMainQueue();
}
} // namespace X11Session

WindowManager::WindowManager(const QString& display)
{
    if (display.isEmpty()) {
        failure_ = X11Session::failure();
        return;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
        failure_ = QStringLiteral("openbox is not installed");
        return;
    }
    process_ = start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}, display);
    ready_ = process_->started() && waitFor([&] { return hasWindowManager(display); }) && managesWindows(display);
    if (!ready_)
        failure_ = QStringLiteral("openbox did not take the screen");
}

Compositor::Compositor(const QString& display)
{
    if (display.isEmpty()) {
        failure_ = X11Session::failure();
        return;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty()) {
        failure_ = QStringLiteral("xcompmgr is not installed");
        return;
    }
    process_ = start(QStringLiteral("xcompmgr"), {}, display);
    ready_ = process_->started() && waitFor([&] { return hasCompositor(display); });
    if (!ready_)
        failure_ = QStringLiteral("xcompmgr did not take the compositing selection");
}

Compositor::~Compositor()
{
    // Gone before the next test looks at the selection.
    if (process_) {
        process_->terminateGroup();
        const QString display = X11Session::display();
        waitFor([&] { return !hasCompositor(display); }, std::chrono::seconds(5));
    }
}
