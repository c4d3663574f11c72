#include "platform/PanelWindowHints.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QObject>
#include <QSocketNotifier>
#include <QWindow>

#include <cmath>
#include <map>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>

#include "platform/X11ErrorTrap.h"

namespace {

Display* qtDisplay()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

std::vector<XRectangle> nativeRectangles(const QRegion& region, qreal ratio)
{
    std::vector<XRectangle> out;
    for (const QRect& rect : region) {
        const int left = int(std::floor(rect.x() * ratio));
        const int top = int(std::floor(rect.y() * ratio));
        const int right = int(std::ceil((rect.x() + rect.width()) * ratio));
        const int bottom = int(std::ceil((rect.y() + rect.height()) * ratio));
        out.push_back(
            XRectangle{short(left), short(top), (unsigned short)(right - left), (unsigned short)(bottom - top)});
    }
    return out;
}

class X11PanelWindowHints final : public PanelWindowHints {
public:
    ~X11PanelWindowHints() override
    {
        notifier_.reset();
        if (watchDisplay_)
            XCloseDisplay(watchDisplay_);
    }

    void apply(QWindow& window) override
    {
        Display* display = qtDisplay();
        if (!display)
            return;
        const ::Window id = ::Window(window.winId());
        X11ErrorTrap trap(display);
        // A utility window: unlike the menu types, openbox and xfwm4 still
        // give it the keyboard focus, which Escape needs.
        const Atom utility = XInternAtom(display, "_NET_WM_WINDOW_TYPE_UTILITY", False);
        XChangeProperty(display, id, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&utility), 1);
        // On every desktop: the state for managers that follow it, the
        // desktop number for those that read only that.
        const Atom states[] = {XInternAtom(display, "_NET_WM_STATE_STICKY", False),
                               XInternAtom(display, "_NET_WM_STATE_ABOVE", False)};
        XChangeProperty(display, id, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeAppend,
                        reinterpret_cast<const unsigned char*>(states), 2);
        const long allDesktops = 0xFFFFFFFF;
        XChangeProperty(display, id, XInternAtom(display, "_NET_WM_DESKTOP", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&allDesktops), 1);
        trap.failedSinceLastCheck();
    }

    bool isCompositing() override
    {
        if (!connectWatch())
            return false;
        return XGetSelectionOwner(watchDisplay_, selection_) != None;
    }

    Token watchCompositing(std::function<void()> onChange) override
    {
        const Token token = nextToken_++;
        watchers_.emplace(token, std::move(onChange));
        if (watchers_.size() == 1 && connectWatch())
            selectSelectionEvents(true);
        return token;
    }

    void stopWatching(Token token) override
    {
        if (watchers_.erase(token) == 0 || !watchers_.empty() || !watchDisplay_)
            return;
        selectSelectionEvents(false);
    }

    void setShape(QWindow& window, const std::optional<QRegion>& visible, const std::optional<QRegion>& input) override
    {
        Display* display = qtDisplay();
        int event = 0, error = 0;
        if (!display || !XShapeQueryExtension(display, &event, &error))
            return;
        const ::Window id = ::Window(window.winId());
        const qreal ratio = window.devicePixelRatio();
        X11ErrorTrap trap(display);
        const auto combine = [&](int kind, const std::optional<QRegion>& region) {
            if (!region) {
                XShapeCombineMask(display, id, kind, 0, 0, None, ShapeSet);
                return;
            }
            std::vector<XRectangle> rects = nativeRectangles(*region, ratio);
            XShapeCombineRectangles(display, id, kind, 0, 0, rects.data(), int(rects.size()), ShapeSet, Unsorted);
        };
        combine(ShapeBounding, visible);
        combine(ShapeInput, input);
        XFlush(display);
    }

private:
    // The compositing manager owns this screen's _NET_WM_CM_S selection;
    // XFixes tells when the owner changes or goes.
    bool connectWatch()
    {
        if (watchDisplay_)
            return true;
        if (failed_)
            return false;
        Display* qt = qtDisplay();
        watchDisplay_ = qt ? XOpenDisplay(DisplayString(qt)) : nullptr;
        int error = 0;
        if (!watchDisplay_ || !XFixesQueryExtension(watchDisplay_, &fixesEvent_, &error)) {
            if (watchDisplay_)
                XCloseDisplay(watchDisplay_);
            watchDisplay_ = nullptr;
            failed_ = true;
            return false;
        }
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(watchDisplay_));
        selection_ = XInternAtom(watchDisplay_, name.constData(), False);
        notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(watchDisplay_), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { readEvents(); });
        return true;
    }

    void selectSelectionEvents(bool on)
    {
        const unsigned long mask = on ? XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask
                | XFixesSelectionClientCloseNotifyMask
                                      : 0;
        XFixesSelectSelectionInput(watchDisplay_, DefaultRootWindow(watchDisplay_), selection_, mask);
        XSync(watchDisplay_, False);
        QMetaObject::invokeMethod(
            notifier_.get(), [this] { readEvents(); }, Qt::QueuedConnection);
    }

    void readEvents()
    {
        bool changed = false;
        while (XPending(watchDisplay_) > 0) {
            XEvent event;
            XNextEvent(watchDisplay_, &event);
            if (event.type == fixesEvent_ + XFixesSelectionNotify)
                changed = true;
        }
        if (!changed)
            return;
        std::vector<Token> tokens;
        for (const auto& [token, watcher] : watchers_)
            tokens.push_back(token);
        for (const Token token : tokens)
            if (const auto found = watchers_.find(token); found != watchers_.end()) {
                const std::function<void()> watcher = found->second;
                watcher();
            }
    }

    Display* watchDisplay_ = nullptr;
    bool failed_ = false;
    int fixesEvent_ = 0;
    Atom selection_ = None;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::map<Token, std::function<void()>> watchers_;
    Token nextToken_ = 1;
};

} // namespace

std::unique_ptr<PanelWindowHints> PanelWindowHints::createX11() { return std::make_unique<X11PanelWindowHints>(); }
