#include "panels/OrvellaMenuPanel.h"

#include "design/AnimationDriver.h"
#include "design/Painting.h"
#include "panels/OrvellaMenuView.h"
#include "platform/AppContext.h"
#include "platform/GlobalPointerWatch.h"
#include "platform/PanelWindowHints.h"

#include <QApplication>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>

// Moves the menu's frame and the window's opacity together along one timing
// curve.
class PanelFrameAnimation : public Animation {
public:
    using Apply = std::function<void(const QRect& frame, double opacity)>;

    PanelFrameAnimation(QRect fromFrame, QRect toFrame, double fromOpacity, double toOpacity, double duration,
                        QEasingCurve curve, Apply apply, std::function<void()> onComplete)
        : fromFrame_(fromFrame)
        , toFrame_(toFrame)
        , fromOpacity_(fromOpacity)
        , toOpacity_(toOpacity)
        , duration_(duration)
        , curve_(std::move(curve))
        , apply_(std::move(apply))
        , onComplete_(std::move(onComplete))
        , start_(AnimationDriver::shared().now())
    {
        startRunning();
    }

    bool step(double now) override
    {
        const double fraction = std::clamp((now - start_) / duration_, 0.0, 1.0);
        apply(curve_.valueForProgress(fraction));
        if (fraction < 1.0)
            return true;
        complete();
        return false;
    }

    void finish() override
    {
        apply(1.0);
        complete();
    }

private:
    void apply(double progress)
    {
        const auto mix = [progress](double a, double b) { return a + (b - a) * progress; };
        const QRect frame(int(std::lround(mix(fromFrame_.x(), toFrame_.x()))),
                          int(std::lround(mix(fromFrame_.y(), toFrame_.y()))),
                          int(std::lround(mix(fromFrame_.width(), toFrame_.width()))),
                          int(std::lround(mix(fromFrame_.height(), toFrame_.height()))));
        apply_(frame, mix(fromOpacity_, toOpacity_));
    }

    void complete()
    {
        // The callback may delete this animation's owner.
        if (std::function<void()> done = std::exchange(onComplete_, nullptr))
            done();
    }

    QRect fromFrame_;
    QRect toFrame_;
    double fromOpacity_;
    double toOpacity_;
    double duration_;
    QEasingCurve curve_;
    Apply apply_;
    std::function<void()> onComplete_;
    double start_;
};

// The panel's window: clear, with the menu inset by the shadow margin and a
// soft shadow painted in that margin.
class PanelSurface : public QWidget {
public:
    PanelSurface()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint)
    {
        // Shown to be focused: Escape must reach it.
        setAttribute(Qt::WA_TranslucentBackground);
    }

    void setMenuRect(const QRect& rect, int margin)
    {
        if (rect == menuRect_ && margin == margin_)
            return;
        menuRect_ = rect;
        margin_ = margin;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (margin_ <= 0 || menuRect_.isEmpty())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF menu(menuRect_);
        const QPainterPath menuShape = Painting::continuousRoundedRect(menu, OrvellaMenuPanel::kCornerRadius);
        // Never under the glass itself, which would darken it.
        QPainterPath outside;
        outside.addRect(QRectF(rect()));
        painter.setClipPath(outside.subtracted(menuShape));
        painter.setPen(Qt::NoPen);
        // Stacked faint layers make a soft edge that fades out within the
        // margin, a little lower than the menu.
        const int blur = margin_ - 6;
        for (int step = blur; step > 0; --step) {
            const QRectF layer = menu.translated(0, 4).adjusted(-step, -step, step, step);
            painter.setBrush(Painting::black(0.028));
            painter.drawPath(Painting::continuousRoundedRect(layer, OrvellaMenuPanel::kCornerRadius + step));
        }
    }

private:
    QRect menuRect_;
    int margin_ = 0;
};

namespace {

QEasingCurve cubicBezier(QPointF c1, QPointF c2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return curve;
}

PanelWindowHints* panelHints()
{
    return AppContext::exists() ? AppContext::current().platform().panelWindowHints.get() : nullptr;
}

GlobalPointerWatch* pointerWatch()
{
    return AppContext::exists() ? AppContext::current().platform().globalPointerWatch.get() : nullptr;
}

QRegion outline(const QRect& rect)
{
    if (rect.isEmpty())
        return QRegion();
    const QPainterPath path = Painting::continuousRoundedRect(QRectF(rect), OrvellaMenuPanel::kCornerRadius);
    return QRegion(path.toFillPolygon().toPolygon());
}

} // namespace

OrvellaMenuPanel::OrvellaMenuPanel(ItemsProvider itemsProvider, const QRect& anchorRect)
    : window_(std::make_unique<PanelSurface>())
    , pinnedTopY_(anchorRect.y() + anchorRect.height() + kGap)
    , pinnedRightX_(anchorRect.x() + anchorRect.width())
{
    // On the screen that holds the status item.
    if (QScreen* screen = QGuiApplication::screenAt(anchorRect.center()))
        window_->setScreen(screen);
    clip_ = new QWidget(window_.get());
    frame_ = QRect(0, 0, 300, 100);
    QPointer<OrvellaMenuPanel> weakSelf(this);
    // The view sits at the clip's top-left; the clip follows the menu's frame
    // and cuts the view while it rolls open or shut.
    view_ = new OrvellaMenuView(
        std::move(itemsProvider),
        [weakSelf] {
            if (weakSelf)
                weakSelf->close();
        },
        [weakSelf](QSizeF size) {
            if (weakSelf)
                weakSelf->fit(size);
        },
        clip_);
    view_->move(0, 0);
    setFrame(frame_);
    fit(view_->measuredSize());
}

OrvellaMenuPanel::~OrvellaMenuPanel()
{
    removeMonitors();
    animation_.reset();
}

QWidget* OrvellaMenuPanel::window() const { return window_.get(); }

void OrvellaMenuPanel::fit(QSizeF size)
{
    if (isEntering_ || !(size.width() > 0) || !(size.height() > 0))
        return;
    const int width = int(std::ceil(size.width()));
    const int height = int(std::ceil(size.height()));
    const QRect frame(std::max(pinnedRightX_ - width, kMinimumLeft), pinnedTopY_, width, height);
    if (frame != frame_)
        setFrame(frame);
}

void OrvellaMenuPanel::setFrame(const QRect& frame)
{
    frame_ = frame;
    window_->setGeometry(frame.adjusted(-margin_, -margin_, margin_, margin_));
    clip_->setGeometry(margin_, margin_, frame.width(), frame.height());
    window_->setMenuRect(clip_->geometry(), margin_);
    updateShape();
}

void OrvellaMenuPanel::updateShape()
{
    PanelWindowHints* hints = panelHints();
    QWindow* handle = window_->windowHandle();
    if (!hints || !handle)
        return;
    const QRegion menu = outline(clip_->geometry());
    if (margin_ > 0)
        hints->setShape(*handle, std::nullopt, menu); // the shadow takes no clicks
    else
        hints->setShape(*handle, menu, std::nullopt); // no black corners without a compositor
}

void OrvellaMenuPanel::compositingChanged()
{
    PanelWindowHints* hints = panelHints();
    const int margin = hints && hints->isCompositing() ? kShadowMargin : 0;
    if (margin == margin_)
        return;
    margin_ = margin;
    setFrame(frame_);
}

void OrvellaMenuPanel::present()
{
    if (isClosing_ || isEntering_ || window_->isVisible())
        return;
    const QRect fitted = frame_;
    window_->winId();
    if (PanelWindowHints* hints = panelHints())
        hints->apply(*window_->windowHandle());
    compositingChanged();
    // Escape and outside clicks count from the first frame of the opening.
    installMonitors();
    window_->setWindowOpacity(0);
    setFrame(QRect(fitted.x(), pinnedTopY_, fitted.width(), 0));
    window_->show();
    window_->raise();
    window_->activateWindow();
    isEntering_ = true;
    QPointer<OrvellaMenuPanel> weakSelf(this);
    animation_ = std::make_unique<PanelFrameAnimation>(
        frame_, fitted, 0.0, 1.0, kOpenDuration, cubicBezier({0.25, 1.0}, {0.5, 1.0}),
        [this](const QRect& frame, double opacity) {
            setFrame(frame);
            window_->setWindowOpacity(opacity);
        },
        [weakSelf] {
            if (weakSelf)
                weakSelf->isEntering_ = false;
        });
}

void OrvellaMenuPanel::close()
{
    if (isClosing_)
        return;
    isClosing_ = true;
    removeMonitors();
    const QRect target(frame_.x(), pinnedTopY_, frame_.width(), 0);
    QPointer<OrvellaMenuPanel> weakSelf(this);
    // Replacing a running open animation stops it where it is.
    animation_ = std::make_unique<PanelFrameAnimation>(
        frame_, target, window_->windowOpacity(), 0.0, kCloseDuration, cubicBezier({0.5, 0.0}, {0.75, 0.0}),
        [this](const QRect& frame, double opacity) {
            setFrame(frame);
            window_->setWindowOpacity(opacity);
        },
        [weakSelf] {
            if (!weakSelf)
                return;
            // Cleared before the call: the owner usually lets go of the panel in it.
            if (std::function<void()> done = std::exchange(weakSelf->onClose, nullptr))
                done();
            if (weakSelf)
                weakSelf->window_->hide();
        });
}

void OrvellaMenuPanel::installMonitors()
{
    if (monitorsInstalled_)
        return;
    monitorsInstalled_ = true;
    // Presses aimed at this program's windows, and keys.
    qApp->installEventFilter(this);
    // Presses anywhere else on the desktop.
    QPointer<OrvellaMenuPanel> weakSelf(this);
    if (GlobalPointerWatch* watch = pointerWatch())
        pointerWatch_ = watch->start([weakSelf](QPoint at, Qt::MouseButton button) {
            if (weakSelf)
                weakSelf->outsidePress(at, button);
        });
    // The only signal for clicks on windows the pointer watch cannot see.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (monitorsInstalled_ && state != Qt::ApplicationActive)
            close();
    });
    if (PanelWindowHints* hints = panelHints())
        compositingWatch_ = hints->watchCompositing([weakSelf] {
            if (weakSelf)
                weakSelf->compositingChanged();
        });
}

void OrvellaMenuPanel::removeMonitors()
{
    if (!monitorsInstalled_)
        return;
    monitorsInstalled_ = false;
    qApp->removeEventFilter(this);
    disconnect(qApp, &QGuiApplication::applicationStateChanged, this, nullptr);
    if (GlobalPointerWatch* watch = pointerWatch(); watch && pointerWatch_)
        watch->stop(*pointerWatch_);
    pointerWatch_.reset();
    if (PanelWindowHints* hints = panelHints(); hints && compositingWatch_)
        hints->stopWatching(*compositingWatch_);
    compositingWatch_.reset();
}

void OrvellaMenuPanel::outsidePress(QPoint globalPosition, Qt::MouseButton button)
{
    if (button != Qt::LeftButton && button != Qt::RightButton)
        return;
    if (frame_.contains(globalPosition))
        return;
    // A press on one of this program's windows reaches the application's
    // filter, which swallows a left one; closing here first would let it through.
    if (QGuiApplication::topLevelAt(globalPosition))
        return;
    close();
}

bool OrvellaMenuPanel::handleKeyPress(const QKeyEvent& key)
{
    if (key.key() == Qt::Key_Escape) {
        close();
        return true;
    }
    const QKeySequence pressed(key.keyCombination());
    for (const auto& [sequence, command] : keyCommands) {
        if (sequence != pressed)
            continue;
        // A copy: the command may let go of the panel.
        const std::function<void()> run = command;
        QPointer<OrvellaMenuPanel> alive(this);
        run();
        if (alive)
            close();
        return true;
    }
    return false;
}

bool OrvellaMenuPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Each press reaches the filter once through its window, before any widget.
    if (!watched->isWindowType())
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton)
            return false;
        if (frame_.contains(mouse->globalPosition().toPoint()))
            return false;
        close();
        // A right click still reaches its target (the status item reopens
        // nothing: its own close call is ignored).
        return mouse->button() == Qt::LeftButton;
    }
    if (event->type() == QEvent::KeyPress)
        return handleKeyPress(*static_cast<QKeyEvent*>(event));
    return false;
}
