#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <chrono>
#include <optional>

// Looks at another process's windows on a private X server.
class X11Probe {
public:
    explicit X11Probe(const QString& display);
    ~X11Probe();
    X11Probe(const X11Probe&) = delete;
    X11Probe& operator=(const X11Probe&) = delete;

    bool isOpen() const { return display_ != nullptr; }

    struct Found {
        unsigned long id;
        QRect geometry; // root coordinates
    };
    // The first viewable top-level window whose WM_CLASS name or class is
    // `windowClass` (case-insensitive).
    std::optional<Found> findWindowByClass(const QString& windowClass) const;
    QImage grab(unsigned long window) const;
    // Atom names in a window's _NET_WM_WINDOW_TYPE, and its strut numbers.
    QStringList windowTypes(unsigned long window) const;
    QList<long> cardinals(unsigned long window, const char* property) const;
    // Where a window is (root coordinates) and how large, as the server has it.
    std::optional<QRect> geometry(unsigned long window) const;
    unsigned long root() const;
    bool hasProperty(unsigned long window, const char* property) const;
    // The window that has the keyboard focus, or 0.
    unsigned long inputFocus() const;
    // Atom names in a window's _NET_WM_STATE.
    QStringList states(unsigned long window) const;
    // The rectangles of a window's SHAPE region (window coordinates): the
    // bounding one, or the one that takes the pointer.
    enum class ShapeKind { bounding, input };
    QList<QRect> shape(unsigned long window, ShapeKind kind) const;
    // The window's own pixels with their alpha (a 32-bit window), or RGB.
    QImage grabWithAlpha(unsigned long window) const;

    // This connection as a second X client: a plain window of its own, and
    // the pointer and keys through XTest.
    unsigned long createWindow(const QRect& geometry);
    void click(QPoint at, int button = 1);
    // A drag in steps: press, moves with the button held, release.
    void press(QPoint at, int button = 1);
    void moveTo(QPoint at);
    void release(int button = 1);
    // Gives a window of this connection the keyboard focus.
    void focus(unsigned long window);
    // The input field of a window's WM_HINTS; none without the hint.
    std::optional<bool> inputHint(unsigned long window) const;
    void pressKey(const char* keysymName);
    // Whether the server has processed everything sent so far.
    void sync();

    // Notes from now on when a grab of another client takes the pointer out
    // of `window` (a window manager starting a move or a resize).
    void watchPointerGrabs(unsigned long window);
    // Whether that has happened since the watch began, waiting at most
    // `deadline` for it.
    bool pointerGrabbedAway(std::chrono::milliseconds deadline = std::chrono::seconds(10));
    // The window manager has handled everything sent to it before this
    // call: it answers a frame-extents request for a fresh window of this
    // client, after the rest of its queue. False when no answer comes.
    bool windowManagerCaughtUp(std::chrono::milliseconds deadline = std::chrono::seconds(10));

private:
    void* display_ = nullptr;
    unsigned long grabWatched_ = 0;
    bool grabbedAway_ = false;
};
