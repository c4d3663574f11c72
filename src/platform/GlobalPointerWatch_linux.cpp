#include "platform/GlobalPointerWatch.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QObject>
#include <QRect>
#include <QScreen>
#include <QSocketNotifier>

#include <map>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace {

Qt::MouseButton buttonFor(int detail)
{
    switch (detail) {
    case 1:
        return Qt::LeftButton;
    case 2:
        return Qt::MiddleButton;
    case 3:
        return Qt::RightButton;
    case 8:
        return Qt::BackButton;
    case 9:
        return Qt::ForwardButton;
    default:
        return Qt::NoButton; // 4 to 7 are wheel steps
    }
}

// X reports device pixels; Qt's global coordinates keep each screen's origin
// and scale the rest by its ratio.
QPoint deviceIndependent(QPoint native)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        const qreal ratio = screen->devicePixelRatio();
        const QRect geometry = screen->geometry();
        const QRect nativeRect(geometry.topLeft(), geometry.size() * ratio);
        if (nativeRect.contains(native))
            return geometry.topLeft() + (native - geometry.topLeft()) / ratio;
    }
    return native;
}

class X11GlobalPointerWatch final : public GlobalPointerWatch {
public:
    explicit X11GlobalPointerWatch(const QString& displayName)
        : displayName_(displayName.toLocal8Bit())
    {}

    ~X11GlobalPointerWatch() override
    {
        notifier_.reset();
        if (display_)
            XCloseDisplay(display_);
    }

    Token start(Handler handler) override
    {
        const Token token = nextToken_++;
        handlers_.emplace(token, std::move(handler));
        if (handlers_.size() == 1 && connect())
            select(true);
        return token;
    }

    void stop(Token token) override
    {
        if (handlers_.erase(token) == 0 || !handlers_.empty() || !display_)
            return;
        select(false);
    }

    bool isWatching() const override { return !handlers_.empty(); }

private:
    // The connection is made on first use and kept; presses are asked for
    // only while someone watches.
    bool connect()
    {
        if (display_)
            return true;
        if (failed_)
            return false;
        display_ = XOpenDisplay(displayName_.isEmpty() ? nullptr : displayName_.constData());
        int event = 0, error = 0;
        int major = 2, minor = 2;
        if (!display_ || !XQueryExtension(display_, "XInputExtension", &opcode_, &event, &error)
            || XIQueryVersion(display_, &major, &minor) != Success || major * 10 + minor < 21) {
            // Before 2.1 raw events stop under another client's grab and
            // come from slave devices only.
            if (display_)
                XCloseDisplay(display_);
            display_ = nullptr;
            failed_ = true;
            return false;
        }
        root_ = DefaultRootWindow(display_);
        notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { readEvents(); });
        return true;
    }

    void select(bool on)
    {
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        if (on)
            XISetMask(bits, XI_RawButtonPress);
        XIEventMask mask;
        mask.deviceid = XIAllMasterDevices; // one event per press, whichever device made it
        mask.mask_len = sizeof(bits);
        mask.mask = bits;
        XISelectEvents(display_, root_, &mask, 1);
        // Once start() returns, every later press is seen.
        XSync(display_, False);
        // Events read while waiting for a reply are not announced again.
        QMetaObject::invokeMethod(
            notifier_.get(), [this] { readEvents(); }, Qt::QueuedConnection);
    }

    void readEvents()
    {
        for (;;) {
            std::vector<Qt::MouseButton> presses;
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                XGenericEventCookie* cookie = &event.xcookie;
                if (cookie->type != GenericEvent || cookie->extension != opcode_ || !XGetEventData(display_, cookie))
                    continue;
                if (cookie->evtype == XI_RawButtonPress) {
                    const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
                    if (const Qt::MouseButton button = buttonFor(raw->detail); button != Qt::NoButton)
                        presses.push_back(button);
                }
                XFreeEventData(display_, cookie);
            }
            if (presses.empty())
                return;
            for (const Qt::MouseButton button : presses)
                dispatch(button);
        }
    }

    void dispatch(Qt::MouseButton button)
    {
        if (handlers_.empty())
            return; // a press read after the last watcher left
        ::Window rootReturn = 0, child = 0;
        int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
        unsigned int state = 0;
        if (!XQueryPointer(display_, root_, &rootReturn, &child, &rootX, &rootY, &windowX, &windowY, &state))
            return; // the pointer is on another X screen
        const QPoint position = deviceIndependent(QPoint(rootX, rootY));
        // Handlers may stop themselves or others while this runs.
        std::vector<Token> tokens;
        for (const auto& [token, handler] : handlers_)
            tokens.push_back(token);
        for (const Token token : tokens) {
            const auto found = handlers_.find(token);
            if (found == handlers_.end())
                continue;
            const Handler handler = found->second;
            handler(position, button);
        }
    }

    QByteArray displayName_;
    Display* display_ = nullptr;
    bool failed_ = false;
    ::Window root_ = 0;
    int opcode_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::map<Token, Handler> handlers_;
    Token nextToken_ = 1;
};

} // namespace

std::unique_ptr<GlobalPointerWatch> GlobalPointerWatch::createX11(const QString& displayName)
{
    return std::make_unique<X11GlobalPointerWatch>(displayName);
}
