#include "platform/StatusBar.h"

#include "platform/UserDefaults.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>

namespace {

QString offsetKey(const QString& autosaveName) { return QStringLiteral("statusbar.offset.") + autosaveName; }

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
    XChangeProperty(display, id, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 12);
    XChangeProperty(display, id, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 4);
    XFlush(display);
}

class DesktopStatusItem final : public StatusItem {
public:
    DesktopStatusItem(QString name, UserDefaults& defaults)
        : name_(std::move(name))
        , defaults_(defaults)
        , window_(new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                             | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint))
    {
        window_->setAttribute(Qt::WA_ShowWithoutActivating);
        window_->setAttribute(Qt::WA_X11DoNotAcceptFocus);
        window_->setAttribute(Qt::WA_TranslucentBackground);
        window_->setWindowTitle(QStringLiteral("Orvella"));
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        offset_ = std::max(0.0, defaults_.doubleValue(offsetKey(name_)).value_or(0.0));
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
        defaults_.setDouble(offsetKey(name_), offset_);
        place();
    }

    QRect screenRect() const override { return window_->geometry(); }

private:
    void place()
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->geometry() : QRect(0, 0, 1280, 800);
        const int width = std::max(1, int(std::lround(length_)));
        const int maxOffset = std::max(0, area.width() - width);
        const int offset = std::min(int(std::lround(offset_)), maxOffset);
        const QRect rect(area.x() + area.width() - offset - width, area.y(), width, StatusBar::kThickness);
        window_->setFixedSize(rect.size());
        window_->move(rect.topLeft());
        if (window_->isVisible())
            applyDockHints(window_.get());
    }

    QString name_;
    UserDefaults& defaults_;
    std::unique_ptr<QWidget> window_;
    QPointer<QWidget> view_;
    double length_ = 0;
    double offset_ = 0;
};

} // namespace

DesktopStatusBar::DesktopStatusBar(UserDefaults& defaults)
    : defaults_(defaults)
{
}

DesktopStatusBar::~DesktopStatusBar() = default;

StatusItem* DesktopStatusBar::addItem(const QString& autosaveName)
{
    items_.push_back(std::make_unique<DesktopStatusItem>(autosaveName, defaults_));
    return items_.back().get();
}

void DesktopStatusBar::removeItem(StatusItem* item)
{
    std::erase_if(items_, [item](const auto& owned) { return owned.get() == item; });
}
