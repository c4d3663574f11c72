#include "panels/WidgetWindow.h"

#include "design/AnimatedValue.h"
#include "panels/WidgetManager.h"
#include "panels/WidgetView.h"
#include "platform/AppContext.h"
#include "platform/MainQueue.h"
#include "platform/StoredSetting.h"
#include "platform/UserDefaults.h"
#include "platform/WidgetWindowHints.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

StoredSetting<QVariantMap> storedFrame()
{
    return StoredSetting<QVariantMap>(AppContext::current().defaults(), WidgetManager::keyFrame);
}

WidgetWindowHints* windowHints()
{
    return AppContext::exists() ? AppContext::current().platform().widgetWindowHints.get() : nullptr;
}

QRect primaryGeometry()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry() : QRect();
}

// A stored coordinate: a finite number, never a Boolean or a text.
std::optional<double> storedNumber(const QVariantMap& frame, const QString& key)
{
    const auto found = frame.constFind(key);
    if (found == frame.constEnd())
        return std::nullopt;
    switch (found->typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        break;
    default:
        return std::nullopt;
    }
    const double value = found->toDouble();
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

Qt::CursorShape cursorFor(Qt::Edges edges)
{
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        const bool falling = (edges & Qt::LeftEdge) == bool(edges & Qt::TopEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

} // namespace

// The top-level window itself. The view takes the presses on its controls;
// what it leaves reaches this window: near an edge a press resizes, elsewhere
// it moves the window while the drag gate is open.
class WidgetSurface final : public QWidget {
public:
    explicit WidgetSurface(WidgetWindow& owner)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
        , owner_(owner)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
        setMouseTracking(true);
        setMinimumSize(WidgetWindow::kMinimumSize.toSize());
        setMaximumSize(WidgetWindow::kMaximumSize.toSize());
    }

    bool isDragging() const { return manual_.has_value(); }

    Qt::Edges edgesAt(QPointF at) const
    {
        const double grip = WidgetWindow::kEdgeGrip;
        Qt::Edges edges;
        if (at.x() < grip)
            edges |= Qt::LeftEdge;
        if (at.x() >= width() - grip)
            edges |= Qt::RightEdge;
        if (at.y() < grip)
            edges |= Qt::TopEdge;
        if (at.y() >= height() - grip)
            edges |= Qt::BottomEdge;
        return edges;
    }

protected:
    void moveEvent(QMoveEvent*) override { owner_.frameChanged(); }

    void resizeEvent(QResizeEvent*) override
    {
        if (owner_.view_)
            owner_.view_->setGeometry(rect());
        owner_.frameChanged();
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) {
            event->ignore();
            return;
        }
        const Qt::Edges edges = edgesAt(event->position());
        QWindow* handle = windowHandle();
        if (edges) {
            // The window manager resizes within the size limits; without one
            // the window follows the pointer itself.
            if (!handle || !handle->startSystemResize(edges))
                manual_ = ManualDrag{event->globalPosition(), geometry(), edges};
            return;
        }
        if (!owner_.movable_) {
            event->ignore();
            return;
        }
        if (!handle || !handle->startSystemMove())
            manual_ = ManualDrag{event->globalPosition(), geometry(), {}};
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!manual_) {
            const Qt::Edges edges = edgesAt(event->position());
            if (edges)
                setCursor(cursorFor(edges));
            else
                unsetCursor();
            return;
        }
        const QPointF delta = event->globalPosition() - manual_->pointer;
        setGeometry(dragged(*manual_, delta));
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || !manual_)
            return;
        manual_.reset();
        owner_.frameChanged();
    }

private:
    struct ManualDrag {
        QPointF pointer;
        QRect geometry;
        Qt::Edges edges; // none: a move
    };

    QRect dragged(const ManualDrag& drag, QPointF delta) const
    {
        const QRectF start(drag.geometry);
        if (!drag.edges)
            return start.translated(delta).toRect();
        const double minW = WidgetWindow::kMinimumSize.width(), maxW = WidgetWindow::kMaximumSize.width();
        const double minH = WidgetWindow::kMinimumSize.height(), maxH = WidgetWindow::kMaximumSize.height();
        double left = start.left(), top = start.top(), right = start.right(), bottom = start.bottom();
        if (drag.edges & Qt::LeftEdge)
            left = right - std::clamp(start.width() - delta.x(), minW, maxW);
        if (drag.edges & Qt::RightEdge)
            right = left + std::clamp(start.width() + delta.x(), minW, maxW);
        if (drag.edges & Qt::TopEdge)
            top = bottom - std::clamp(start.height() - delta.y(), minH, maxH);
        if (drag.edges & Qt::BottomEdge)
            bottom = top + std::clamp(start.height() + delta.y(), minH, maxH);
        return QRectF(QPointF(left, top), QPointF(right, bottom)).toRect();
    }

    WidgetWindow& owner_;
    std::optional<ManualDrag> manual_;
};

WidgetWindow::WidgetWindow(NowPlayingService& service)
    : surface_(std::make_unique<WidgetSurface>(*this))
{
    const QRect primary = primaryGeometry();
    QList<QRectF> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(fromDesktop(screen->geometry(), primary));
    const std::optional<QVariantMap> stored = storedFrame().stored();
    const QRectF initial =
        initialFrame(stored ? QVariant(*stored) : QVariant(), WidgetManager::mainScreenVisibleFrame(), screens);
    lastSaved_ = initial;
    const QRect placed = toDesktop(initial, primary);
    // On the screen that holds the frame.
    if (QScreen* screen = QGuiApplication::screenAt(placed.center()))
        surface_->setScreen(screen);
    surface_->setGeometry(placed);

    view_ = new WidgetView(service, surface_.get());
    view_->setGeometry(surface_->rect());

    surface_->winId();
    if (WidgetWindowHints* hints = windowHints())
        hints->apply(*surface_->windowHandle(), alwaysOnTop_);

    // The gate follows the owner a turn later, starting with its value now.
    WidgetManager& manager = WidgetManager::shared();
    connect(
        &manager, &WidgetManager::allowWindowDragChanged, this, [this](bool allow) { movable_ = allow; },
        Qt::QueuedConnection);
    dispatchMain(this, [this] { movable_ = WidgetManager::shared().allowWindowDrag(); });
}

WidgetWindow::~WidgetWindow()
{
    frameAnimation_.reset();
    settle_.cancel();
    // The view reaches back into this object while it goes.
    view_ = nullptr;
    surface_.reset();
}

QWidget* WidgetWindow::widget() const { return surface_.get(); }

void WidgetWindow::applyAlwaysOnTop(bool on)
{
    alwaysOnTop_ = on;
    if (WidgetWindowHints* hints = windowHints())
        hints->setAbove(*surface_->windowHandle(), on);
}

void WidgetWindow::orderFront()
{
    surface_->show();
    surface_->raise();
}

void WidgetWindow::close()
{
    frameAnimation_.reset();
    // A move that ended just now is kept.
    if (settle_.isActive() && !surface_->isDragging()) {
        settle_.cancel();
        if (frame() != lastSaved_)
            persistFrame();
    }
    surface_->hide();
}

void WidgetWindow::setFrameAnimated(const QRectF& target)
{
    animationFrom_ = frame();
    animationTo_ = QRectF(target.topLeft(), target.size().expandedTo(kMinimumSize).boundedTo(kMaximumSize));
    frameAnimation_ = std::make_unique<AnimatedValue>(0, [this] {
        const double t = std::clamp(frameAnimation_->value(), 0.0, 1.0);
        const auto mix = [t](double a, double b) { return a + (b - a) * t; };
        const QRectF now(mix(animationFrom_.x(), animationTo_.x()), mix(animationFrom_.y(), animationTo_.y()),
                         mix(animationFrom_.width(), animationTo_.width()),
                         mix(animationFrom_.height(), animationTo_.height()));
        surface_->setGeometry(toDesktop(now, primaryGeometry()));
    });
    frameAnimation_->animateTo(1, EaseCurve::easeInOut(kFrameAnimation));
}

QRectF WidgetWindow::frame() const { return fromDesktop(surface_->geometry(), primaryGeometry()); }

void WidgetWindow::frameChanged()
{
    Scheduler& scheduler = AppContext::current().scheduler();
    settle_ = ScheduledTask(&scheduler, scheduler.after(kFrameSettle, this, [this] { settleFrame(); }));
}

void WidgetWindow::settleFrame()
{
    WidgetWindowHints* hints = windowHints();
    // Still held by a move or a resize: the frame is stored when it ends.
    if (surface_->isDragging() || (hints && hints->isPointerButtonDown())) {
        frameChanged();
        return;
    }
    if (frame() != lastSaved_)
        persistFrame();
}

void WidgetWindow::persistFrame()
{
    const QRectF now = frame();
    lastSaved_ = now;
    storedFrame().store(QVariantMap{{QStringLiteral("x"), now.x()},
                                    {QStringLiteral("y"), now.y()},
                                    {QStringLiteral("w"), now.width()},
                                    {QStringLiteral("h"), now.height()}});
}

QRectF WidgetWindow::initialFrame(const QVariant& stored, const std::optional<QRectF>& mainVisible,
                                  const QList<QRectF>& screens)
{
    const QRectF fallback = mainVisible
        ? WidgetManager::defaultFrame(*mainVisible)
        : QRectF(kFallbackOrigin, kFallbackOrigin, WidgetManager::kDefaultWidth, WidgetManager::kDefaultHeight);
    if (stored.typeId() != QMetaType::QVariantMap)
        return fallback;
    const QVariantMap map = stored.toMap();
    if (map.isEmpty())
        return fallback;
    const std::optional<double> x = storedNumber(map, QStringLiteral("x"));
    const std::optional<double> y = storedNumber(map, QStringLiteral("y"));
    const std::optional<double> w = storedNumber(map, QStringLiteral("w"));
    const std::optional<double> h = storedNumber(map, QStringLiteral("h"));
    if (!x || !y || !w || !h || !(*w > 0) || !(*h > 0))
        return fallback;
    // Clamped first, so a huge stored size cannot reach a screen it would
    // never cover at the size the window can have.
    const QRectF frame(*x, *y, std::clamp(*w, kMinimumSize.width(), kMaximumSize.width()),
                       std::clamp(*h, kMinimumSize.height(), kMaximumSize.height()));
    for (const QRectF& screen : screens)
        if (frame.intersects(screen))
            return frame;
    return fallback;
}

QRect WidgetWindow::toDesktop(const QRectF& frame, const QRect& primary)
{
    const double top = double(primary.y()) + primary.height() - frame.y() - frame.height();
    return QRect(int(std::lround(primary.x() + frame.x())), int(std::lround(top)), int(std::lround(frame.width())),
                 int(std::lround(frame.height())));
}

QRectF WidgetWindow::fromDesktop(const QRect& frame, const QRect& primary)
{
    const double bottom = double(primary.y()) + primary.height() - (double(frame.y()) + frame.height());
    return QRectF(double(frame.x()) - primary.x(), bottom, frame.width(), frame.height());
}
