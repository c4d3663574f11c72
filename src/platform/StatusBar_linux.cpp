#include "platform/StatusBar.h"

#include "platform/StoredSetting.h"
#include "platform/UserDefaults.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <QSocketNotifier>
#include <QVBoxLayout>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <set>

#include "platform/X11ErrorTrap.h"

namespace {

Display* x11Display()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// Marks the window as a dock that reserves the top strip it covers.
void applyDockHints(QWidget* window)
{
    Display* display = x11Display();
    if (!display)
        return;
    const ::Window id = ::Window(window->winId());
    const Atom windowType = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(display, id, windowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dock), 1);

    const qreal ratio = window->devicePixelRatioF();
    const QRect g = window->geometry();
    const long top = long(std::lround((g.y() + g.height()) * ratio));
    const long left = long(std::lround(g.x() * ratio));
    const long right = long(std::lround((g.x() + g.width()) * ratio)) - 1;
    const long strut[12] = {0, 0, top, 0, 0, 0, 0, 0, left, right, 0, 0};
    XChangeProperty(display, id, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 12);
    XChangeProperty(display, id, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 4);
    XFlush(display);
}

std::vector<long> cardinals(Display* display, ::Window window, Atom property, long count)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, window, property, 0, count, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data)
            == Success
        && type == XA_CARDINAL && format == 32) {
        const long* numbers = reinterpret_cast<const long*>(data);
        values.assign(numbers, numbers + items);
    }
    if (data)
        XFree(data);
    return values;
}

} // namespace

// Follows the struts of the other clients' windows (panels), on a connection
// of its own so that its event masks never touch Qt's. Every change of the
// windows or their struts is announced once per turn of the event loop.
class PanelWatch {
public:
    PanelWatch(const char* displayName, std::function<void()> changed)
        : changed_(std::move(changed))
    {
        display_ = XOpenDisplay(displayName);
        if (!display_)
            return;
        root_ = DefaultRootWindow(display_);
        strutPartial_ = XInternAtom(display_, "_NET_WM_STRUT_PARTIAL", False);
        strut_ = XInternAtom(display_, "_NET_WM_STRUT", False);
        clientList_ = XInternAtom(display_, "_NET_CLIENT_LIST", False);
        XSelectInput(display_, root_, SubstructureNotifyMask | PropertyChangeMask);
        notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { readEvents(); });
        XFlush(display_);
    }
    ~PanelWatch()
    {
        notifier_.reset();
        if (display_)
            XCloseDisplay(display_);
    }
    PanelWatch(const PanelWatch&) = delete;
    PanelWatch& operator=(const PanelWatch&) = delete;

    // The lowest edge that a top strut of another window reserves over the
    // device-pixel columns [left, right]; 0 when none does.
    long topInset(long left, long right, const std::set<unsigned long>& own)
    {
        if (!display_)
            return 0;
        long inset = 0;
        X11ErrorTrap trap(display_); // windows may go while they are read
        for (const ::Window window : candidates()) {
            if (own.count(window))
                continue;
            // Panels announce later strut changes on the window itself.
            XSelectInput(display_, window, PropertyChangeMask | StructureNotifyMask);
            XWindowAttributes attributes{};
            if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable)
                continue;
            long top = 0;
            long startX = 0;
            long endX = LONG_MAX;
            if (const auto partial = cardinals(display_, window, strutPartial_, 12); partial.size() == 12) {
                top = partial[2];
                startX = partial[8];
                endX = partial[9];
            } else if (const auto plain = cardinals(display_, window, strut_, 4); plain.size() == 4) {
                top = plain[2];
            }
            if (top > 0 && startX <= right && endX >= left)
                inset = std::max(inset, top);
        }
        trap.failedSinceLastCheck();
        drainSoon();
        return inset;
    }

private:
    // The top-level windows, and the managed ones a window manager lists
    // (inside its frames, where the struts are).
    std::set<::Window> candidates()
    {
        std::set<::Window> windows;
        ::Window rootReturn = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display_, root_, &rootReturn, &parent, &children, &count)) {
            windows.insert(children, children + count);
            if (children)
                XFree(children);
        }
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, root_, clientList_, 0, 4096, False, XA_WINDOW, &type, &format, &items, &after,
                               &data)
                == Success
            && type == XA_WINDOW && format == 32) {
            const long* ids = reinterpret_cast<const long*>(data);
            for (unsigned long i = 0; i < items; ++i)
                windows.insert(::Window(ids[i]));
        }
        if (data)
            XFree(data);
        return windows;
    }

    void drainSoon()
    {
        QMetaObject::invokeMethod(
            notifier_.get(), [this] { readEvents(); }, Qt::QueuedConnection);
    }

    void readEvents()
    {
        bool relevant = false;
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            switch (event.type) {
            case MapNotify:
            case UnmapNotify:
            case DestroyNotify:
            case CreateNotify:
            case ReparentNotify:
                relevant = true;
                break;
            case PropertyNotify:
                relevant = relevant || event.xproperty.atom == strutPartial_ || event.xproperty.atom == strut_
                    || event.xproperty.atom == clientList_;
                break;
            default:
                break;
            }
        }
        if (relevant && !announced_) {
            announced_ = true;
            QMetaObject::invokeMethod(
                notifier_.get(),
                [this] {
                    announced_ = false;
                    changed_();
                },
                Qt::QueuedConnection);
        }
    }

    std::function<void()> changed_;
    Display* display_ = nullptr;
    ::Window root_ = 0;
    Atom strutPartial_ = None;
    Atom strut_ = None;
    Atom clientList_ = None;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool announced_ = false;
};

namespace {

class DesktopStatusItem final : public StatusItem {
public:
    using TopInset = std::function<int(const QRect& deviceColumns)>;

    DesktopStatusItem(QString name, UserDefaults& defaults, TopInset topInset)
        : name_(std::move(name))
        , storedOffset_(defaults, DesktopStatusBar::offsetKey(name_), 0.0)
        , topInset_(std::move(topInset))
        , window_(new QWidget(nullptr,
                              Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                  | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint))
    {
        window_->setAttribute(Qt::WA_ShowWithoutActivating);
        window_->setAttribute(Qt::WA_X11DoNotAcceptFocus);
        window_->setAttribute(Qt::WA_TranslucentBackground);
        window_->setWindowTitle(QStringLiteral("Orvella"));
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        offset_ = std::max(0.0, storedOffset_.value());
        place();
    }

    ~DesktopStatusItem() override = default;

    QString autosaveName() const override { return name_; }

    void setView(QWidget* view) override
    {
        if (view_)
            view_->deleteLater();
        view_ = view;
        if (view) {
            view->setParent(window_.get());
            window_->layout()->addWidget(view);
        }
        place();
        if (!window_->isVisible()) {
            window_->winId();
            applyDockHints(window_.get());
            window_->show();
        }
        applyDockHints(window_.get());
    }

    QWidget* view() const override { return view_; }

    void setLength(double length) override
    {
        length_ = std::isfinite(length) ? std::clamp(length, 0.0, 4096.0) : 0.0;
        place();
    }

    double length() const override { return length_; }
    double offset() const override { return offset_; }

    void setOffset(double offset) override
    {
        if (!std::isfinite(offset))
            return;
        offset_ = std::max(0.0, offset);
        storedOffset_.store(offset_);
        place();
    }

    void moveToOffset(double offset) override
    {
        if (!std::isfinite(offset))
            return;
        offset_ = std::max(0.0, offset);
        place();
    }

    QRect screenRect() const override { return window_->geometry(); }

    unsigned long windowId() const { return window_->isVisible() ? (unsigned long)(window_->winId()) : 0; }

    void place()
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->geometry() : QRect(0, 0, 1280, 800);
        const int width = std::max(1, int(std::lround(length_)));
        const int maxOffset = std::max(0, area.width() - width);
        const int offset = std::min(int(std::lround(offset_)), maxOffset);
        QRect rect(area.x() + area.width() - offset - width, area.y(), width, StatusBar::kThickness);
        // Below the panels that already hold the top edge over these columns.
        if (topInset_) {
            const qreal ratio = window_->devicePixelRatioF();
            const QRect columns(int(std::lround(rect.x() * ratio)), 0, int(std::lround(rect.width() * ratio)), 1);
            rect.moveTop(std::max(area.y(), int(std::ceil(topInset_(columns) / ratio))));
        }
        if (rect == placed_)
            return; // unchanged; rewriting the strut would only announce it again
        placed_ = rect;
        window_->setFixedSize(rect.size());
        window_->move(rect.topLeft());
        if (window_->isVisible())
            applyDockHints(window_.get());
    }

private:
    QString name_;
    StoredSetting<double> storedOffset_;
    TopInset topInset_;
    QRect placed_;
    std::unique_ptr<QWidget> window_;
    QPointer<QWidget> view_;
    double length_ = 0;
    double offset_ = 0;
};

} // namespace

DesktopStatusBar::DesktopStatusBar(UserDefaults& defaults)
    : defaults_(defaults)
{}

DesktopStatusBar::~DesktopStatusBar() = default;

QString DesktopStatusBar::offsetKey(const QString& autosaveName)
{
    return QStringLiteral("statusbar.offset.") + autosaveName;
}

StatusItem* DesktopStatusBar::addItem(const QString& autosaveName)
{
    if (!panels_) {
        if (Display* display = x11Display())
            panels_ = std::make_unique<PanelWatch>(DisplayString(display), [this] { placeItems(); });
    }
    DesktopStatusItem::TopInset topInset;
    if (panels_)
        topInset = [this](const QRect& columns) {
            std::set<unsigned long> own;
            for (const auto& item : items_)
                if (const unsigned long id = static_cast<DesktopStatusItem*>(item.get())->windowId())
                    own.insert(id);
            return int(std::min<long>(INT_MAX, panels_->topInset(columns.left(), columns.right(), own)));
        };
    items_.push_back(std::make_unique<DesktopStatusItem>(autosaveName, defaults_, std::move(topInset)));
    return items_.back().get();
}

void DesktopStatusBar::placeItems()
{
    for (const auto& item : items_)
        static_cast<DesktopStatusItem*>(item.get())->place();
}

void DesktopStatusBar::removeItem(StatusItem* item)
{
    std::erase_if(items_, [item](const auto& owned) { return owned.get() == item; });
}
