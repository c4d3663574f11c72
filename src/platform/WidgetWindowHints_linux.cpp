#include "platform/WidgetWindowHints.h"

#include <QGuiApplication>
#include <QWindow>

#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/X11ErrorTrap.h"

namespace {

Display* qtDisplay()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

std::vector<Atom> states(Display* display, ::Window id)
{
    std::vector<Atom> out;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, id, atom(display, "_NET_WM_STATE"), 0, 64, False, XA_ATOM, &type, &format, &count,
                           &after, &data)
            == Success
        && data) {
        if (type == XA_ATOM && format == 32) {
            const auto* atoms = reinterpret_cast<const Atom*>(data);
            out.assign(atoms, atoms + count);
        }
        XFree(data);
    }
    return out;
}

// On a window that is not mapped the state is ours to write; Qt merges its
// own states into it when it maps the window.
void setStateOnUnmapped(Display* display, ::Window id, Atom state, bool on)
{
    std::vector<Atom> atoms = states(display, id);
    std::erase(atoms, state);
    if (on)
        atoms.push_back(state);
    XChangeProperty(display, id, atom(display, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
}

class X11WidgetWindowHints final : public WidgetWindowHints {
public:
    void apply(QWindow& window, bool above) override
    {
        Display* display = qtDisplay();
        if (!display)
            return;
        const ::Window id = ::Window(window.winId());
        X11ErrorTrap trap(display);
        const Atom utility = atom(display, "_NET_WM_WINDOW_TYPE_UTILITY");
        XChangeProperty(display, id, atom(display, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&utility), 1);
        // Clicks work the controls without taking the keyboard from the
        // application the user is typing in.
        XWMHints* hints = XGetWMHints(display, id);
        XWMHints fresh{};
        XWMHints* target = hints ? hints : &fresh;
        target->flags |= InputHint;
        target->input = False;
        XSetWMHints(display, id, target);
        if (hints)
            XFree(hints);
        // On every desktop: the state for managers that follow it, the
        // desktop number for those that read only that.
        setStateOnUnmapped(display, id, atom(display, "_NET_WM_STATE_STICKY"), true);
        setStateOnUnmapped(display, id, atom(display, "_NET_WM_STATE_ABOVE"), above);
        const long allDesktops = 0xFFFFFFFF;
        XChangeProperty(display, id, atom(display, "_NET_WM_DESKTOP"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&allDesktops), 1);
        trap.failedSinceLastCheck();
    }

    void setAbove(QWindow& window, bool above) override
    {
        Display* display = qtDisplay();
        if (!display)
            return;
        const ::Window id = ::Window(window.winId());
        X11ErrorTrap trap(display);
        const Atom state = atom(display, "_NET_WM_STATE_ABOVE");
        if (!window.isVisible()) {
            setStateOnUnmapped(display, id, state, above);
            trap.failedSinceLastCheck();
            return;
        }
        // Once mapped the window manager owns the state: ask it, so the
        // window is never re-created to change its level.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = id;
        event.xclient.message_type = atom(display, "_NET_WM_STATE");
        event.xclient.format = 32;
        event.xclient.data.l[0] = above ? 1 : 0; // _NET_WM_STATE_ADD or _REMOVE
        event.xclient.data.l[1] = long(state);
        event.xclient.data.l[2] = 0;
        event.xclient.data.l[3] = 1; // from an application
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        XFlush(display);
        trap.failedSinceLastCheck();
    }

    bool isPointerButtonDown() override
    {
        Display* display = qtDisplay();
        if (!display)
            return false;
        ::Window rootReturn = None, child = None;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        if (!XQueryPointer(display, DefaultRootWindow(display), &rootReturn, &child, &rootX, &rootY, &x, &y, &mask))
            return false;
        return (mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask)) != 0;
    }
};

} // namespace

std::unique_ptr<WidgetWindowHints> WidgetWindowHints::createX11() { return std::make_unique<X11WidgetWindowHints>(); }
