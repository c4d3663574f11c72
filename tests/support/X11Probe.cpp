#include "support/X11Probe.h"

#include <QList>
#include <QStringList>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#define DPY static_cast<Display*>(display_)

X11Probe::X11Probe(const QString& display)
{
    display_ = XOpenDisplay(display.toLatin1().constData());
}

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

QImage X11Probe::grab(unsigned long window) const
{
    if (!display_)
        return {};
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(DPY, window, &attributes))
        return {};
    XImage* image = XGetImage(DPY, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage out(attributes.width, attributes.height, QImage::Format_RGB32);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            out.setPixel(x, y, qRgb(int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)));
        }
    XDestroyImage(image);
    return out;
}

QStringList X11Probe::windowTypes(unsigned long window) const
{
    QStringList names;
    if (!display_)
        return names;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(DPY, window, XInternAtom(DPY, "_NET_WM_WINDOW_TYPE", False), 0, 32, False, XA_ATOM,
                           &type, &format, &items, &after, &data) == Success && data) {
        const auto* atoms = reinterpret_cast<Atom*>(data);
        for (unsigned long i = 0; i < items; ++i) {
            char* name = XGetAtomName(DPY, atoms[i]);
            names << QString::fromLatin1(name);
            XFree(name);
        }
        XFree(data);
    }
    return names;
}

QList<long> X11Probe::cardinals(unsigned long window, const char* property) const
{
    QList<long> values;
    if (!display_)
        return values;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(DPY, window, XInternAtom(DPY, property, False), 0, 64, False, XA_CARDINAL, &type,
                           &format, &items, &after, &data) == Success && data) {
        const auto* numbers = reinterpret_cast<long*>(data);
        for (unsigned long i = 0; i < items; ++i)
            values << numbers[i];
        XFree(data);
    }
    return values;
}
