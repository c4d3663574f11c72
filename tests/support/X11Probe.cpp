#include "support/X11Probe.h"

#include "support/WaitFor.h"

#include <QList>
#include <QStringList>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>

#define DPY static_cast<Display*>(display_)

namespace {

// The items of a window property of 32-bit `type` (Xlib hands them over as
// longs), at most `length` of them; none without the property.
QList<unsigned long> propertyItems(Display* display, unsigned long window, const char* property, Atom type, long length)
{
    QList<unsigned long> items;
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, length, False, type, &actualType,
                           &format, &count, &after, &data)
            == Success
        && data) {
        const auto* values = reinterpret_cast<unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i)
            items << values[i];
        XFree(data);
    }
    return items;
}

QStringList atomNames(Display* display, const QList<unsigned long>& atoms)
{
    QStringList names;
    for (unsigned long atom : atoms) {
        char* name = XGetAtomName(display, atom);
        names << QString::fromLatin1(name);
        XFree(name);
    }
    return names;
}

// A window's pixels; with `keepAlpha`, a 32-bit window's alpha too.
QImage grabPixels(Display* display, unsigned long window, bool keepAlpha)
{
    if (!display)
        return {};
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return {};
    XImage* image =
        XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    const bool alpha = keepAlpha && attributes.depth == 32;
    QImage out(attributes.width, attributes.height, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            out.setPixel(
                x, y, alpha ? QRgb(p & 0xffffffff) : qRgb(int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)));
        }
    XDestroyImage(image);
    return out;
}

} // namespace

X11Probe::X11Probe(const QString& display) { display_ = XOpenDisplay(display.toLatin1().constData()); }

X11Probe::~X11Probe()
{
    if (display_)
        XCloseDisplay(DPY);
}

std::optional<X11Probe::Found> X11Probe::findWindowByClass(const QString& windowClass) const
{
    if (!display_)
        return std::nullopt;
    ::Window root = DefaultRootWindow(DPY), parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(DPY, root, &root, &parent, &children, &count))
        return std::nullopt;
    std::optional<Found> found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XClassHint hint{};
        if (!XGetClassHint(DPY, children[i], &hint))
            continue;
        const bool matches = QString::fromLatin1(hint.res_name).compare(windowClass, Qt::CaseInsensitive) == 0
            || QString::fromLatin1(hint.res_class).compare(windowClass, Qt::CaseInsensitive) == 0;
        XFree(hint.res_name);
        XFree(hint.res_class);
        XWindowAttributes attributes{};
        if (!matches || !XGetWindowAttributes(DPY, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(DPY, children[i], root, 0, 0, &x, &y, &child);
        found = Found{children[i], QRect(x, y, attributes.width, attributes.height)};
    }
    if (children)
        XFree(children);
    return found;
}

QImage X11Probe::grab(unsigned long window) const { return grabPixels(DPY, window, false); }

QStringList X11Probe::windowTypes(unsigned long window) const
{
    return display_ ? atomNames(DPY, propertyItems(DPY, window, "_NET_WM_WINDOW_TYPE", XA_ATOM, 32)) : QStringList();
}

QList<long> X11Probe::cardinals(unsigned long window, const char* property) const
{
    QList<long> values;
    if (!display_)
        return values;
    for (unsigned long item : propertyItems(DPY, window, property, XA_CARDINAL, 64))
        values << long(item);
    return values;
}

QStringList X11Probe::states(unsigned long window) const
{
    return display_ ? atomNames(DPY, propertyItems(DPY, window, "_NET_WM_STATE", XA_ATOM, 32)) : QStringList();
}

QList<QRect> X11Probe::shape(unsigned long window, ShapeKind kind) const
{
    QList<QRect> out;
    if (!display_)
        return out;
    int count = 0, ordering = 0;
    XRectangle* rects =
        XShapeGetRectangles(DPY, window, kind == ShapeKind::bounding ? ShapeBounding : ShapeInput, &count, &ordering);
    for (int i = 0; i < count; ++i)
        out << QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    if (rects)
        XFree(rects);
    return out;
}

QImage X11Probe::grabWithAlpha(unsigned long window) const { return grabPixels(DPY, window, true); }

unsigned long X11Probe::createWindow(const QRect& geometry)
{
    if (!display_)
        return 0;
    const ::Window window =
        XCreateSimpleWindow(DPY, DefaultRootWindow(DPY), geometry.x(), geometry.y(), unsigned(geometry.width()),
                            unsigned(geometry.height()), 0, 0, WhitePixel(DPY, DefaultScreen(DPY)));
    // Placed where asked, also under a window manager.
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    XChangeWindowAttributes(DPY, window, CWOverrideRedirect, &attributes);
    XSelectInput(DPY, window, ButtonPressMask);
    XMapRaised(DPY, window);
    XSync(DPY, False);
    return window;
}

void X11Probe::click(QPoint at, int button)
{
    if (!display_)
        return;
    XTestFakeMotionEvent(DPY, DefaultScreen(DPY), at.x(), at.y(), 0);
    XTestFakeButtonEvent(DPY, unsigned(button), True, 0);
    XTestFakeButtonEvent(DPY, unsigned(button), False, 0);
    XSync(DPY, False);
}

void X11Probe::press(QPoint at, int button)
{
    if (!display_)
        return;
    XTestFakeMotionEvent(DPY, DefaultScreen(DPY), at.x(), at.y(), 0);
    XTestFakeButtonEvent(DPY, unsigned(button), True, 0);
    XSync(DPY, False);
}

void X11Probe::moveTo(QPoint at)
{
    if (!display_)
        return;
    XTestFakeMotionEvent(DPY, DefaultScreen(DPY), at.x(), at.y(), 0);
    XSync(DPY, False);
}

void X11Probe::release(int button)
{
    if (!display_)
        return;
    XTestFakeButtonEvent(DPY, unsigned(button), False, 0);
    XSync(DPY, False);
}

void X11Probe::focus(unsigned long window)
{
    if (!display_)
        return;
    XSetInputFocus(DPY, window, RevertToParent, CurrentTime);
    XSync(DPY, False);
}

std::optional<bool> X11Probe::inputHint(unsigned long window) const
{
    if (!display_)
        return std::nullopt;
    XWMHints* hints = XGetWMHints(DPY, window);
    if (!hints)
        return std::nullopt;
    std::optional<bool> input;
    if (hints->flags & InputHint)
        input = hints->input != False;
    XFree(hints);
    return input;
}

void X11Probe::pressKey(const char* keysymName)
{
    if (!display_)
        return;
    const KeyCode code = XKeysymToKeycode(DPY, XStringToKeysym(keysymName));
    XTestFakeKeyEvent(DPY, code, True, 0);
    XTestFakeKeyEvent(DPY, code, False, 0);
    XSync(DPY, False);
}

void X11Probe::sync()
{
    if (display_)
        XSync(DPY, False);
}

void X11Probe::watchPointerGrabs(unsigned long window)
{
    if (!display_)
        return;
    grabWatched_ = window;
    grabbedAway_ = false;
    XSelectInput(DPY, window, LeaveWindowMask);
    XSync(DPY, False);
    // Crossings from before the watch (an earlier one's) do not count.
    while (XPending(DPY) > 0) {
        XEvent event;
        XNextEvent(DPY, &event);
    }
}

bool X11Probe::pointerGrabbedAway(std::chrono::milliseconds deadline)
{
    if (!display_ || !grabWatched_)
        return false;
    return waitFor(
        [&] {
            while (XPending(DPY) > 0) {
                XEvent event;
                XNextEvent(DPY, &event);
                if (event.type == LeaveNotify && event.xcrossing.window == grabWatched_
                    && event.xcrossing.mode == NotifyGrab)
                    grabbedAway_ = true;
            }
            return grabbedAway_;
        },
        deadline);
}

bool X11Probe::windowManagerCaughtUp(std::chrono::milliseconds deadline)
{
    if (!display_)
        return false;
    const ::Window window = XCreateSimpleWindow(DPY, DefaultRootWindow(DPY), 0, 0, 1, 1, 0, 0, 0);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = XInternAtom(DPY, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(DPY, DefaultRootWindow(DPY), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XSync(DPY, False);
    const bool answered = waitFor([&] { return hasProperty(window, "_NET_FRAME_EXTENTS"); }, deadline);
    XDestroyWindow(DPY, window);
    XSync(DPY, False);
    return answered;
}

std::optional<QRect> X11Probe::geometry(unsigned long window) const
{
    if (!display_)
        return std::nullopt;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(DPY, window, &attributes))
        return std::nullopt;
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(DPY, window, DefaultRootWindow(DPY), 0, 0, &x, &y, &child);
    return QRect(x, y, attributes.width, attributes.height);
}

unsigned long X11Probe::inputFocus() const
{
    if (!display_)
        return 0;
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(DPY, &focus, &revert);
    return focus == PointerRoot ? 0 : focus;
}

unsigned long X11Probe::root() const { return display_ ? DefaultRootWindow(DPY) : 0; }

bool X11Probe::hasProperty(unsigned long window, const char* property) const
{
    if (!display_)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(DPY, window, XInternAtom(DPY, property, False), 0, 0, False, AnyPropertyType,
                                          &type, &format, &items, &after, &data)
            == Success
        && type != None;
    if (data)
        XFree(data);
    return found;
}
