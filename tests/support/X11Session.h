#pragma once

#include "support/ChildProcess.h"

#include <QString>

#include <memory>

// The private X server that the xcb test executable runs its QApplication on,
// and the desktop pieces a test may start on it.
namespace X11Session {
// ":N" of the executable's own Xvfb, or empty when it could not start.
QString display();
QString failure();
// Used by the executable's main only.
void setDisplay(const QString& display, const QString& failure);
// A round trip on this process's own X connection (Qt's): what it asked
// has been done, and the events the server sent before the answer have
// been handled.
void roundTrip();
} // namespace X11Session

// openbox as the window manager, for the life of the object. Ready once it
// has announced itself on the root window.
class WindowManager {
public:
    explicit WindowManager(const QString& display = X11Session::display());
    bool isRunning() const { return ready_; }
    QString failure() const { return failure_; }

private:
    std::unique_ptr<ChildProcess> process_;
    bool ready_ = false;
    QString failure_;
};

// xcompmgr as the compositor, for the life of the object. Ready once it owns
// the compositing-manager selection of screen 0.
class Compositor {
public:
    explicit Compositor(const QString& display = X11Session::display());
    ~Compositor();
    bool isRunning() const { return ready_; }
    QString failure() const { return failure_; }

private:
    std::unique_ptr<ChildProcess> process_;
    bool ready_ = false;
    QString failure_;
};
