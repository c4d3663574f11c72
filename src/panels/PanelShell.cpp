#include "panels/PanelShell.h"

#include "design/AnimationDriver.h"
#include "design/Painting.h"
#include "platform/AppContext.h"
#include "platform/GlobalPointerWatch.h"
#include "platform/PanelWindowHints.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>

// Moves the content's frame and the window's opacity together along one
// timing curve.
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
        // An overshooting curve may take the height below 0 for a moment.
        const QRect frame(int(std::lround(mix(fromFrame_.x(), toFrame_.x()))),
                          int(std::lround(mix(fromFrame_.y(), toFrame_.y()))),
                          std::max(0, int(std::lround(mix(fromFrame_.width(), toFrame_.width())))),
                          std::max(0, int(std::lround(mix(fromFrame_.height(), toFrame_.height())))));
        apply_(frame, std::clamp(mix(fromOpacity_, toOpacity_), 0.0, 1.0));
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

// The panel's window: clear, with the content inset by the shadow margin and
// a soft shadow painted in that margin.
class PanelSurface : public QWidget {
public:
    explicit PanelSurface(double cornerRadius)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint)
        , cornerRadius_(cornerRadius)
    {
        // Shown to be focused: Escape must reach it.
        setAttribute(Qt::WA_TranslucentBackground);
    }

    void setContentRect(const QRect& rect, int margin)
    {
        if (rect == contentRect_ && margin == margin_)
            return;
        contentRect_ = rect;
        margin_ = margin;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (margin_ <= 0 || contentRect_.isEmpty())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF content(contentRect_);
        const QPainterPath shape = Painting::continuousRoundedRect(content, cornerRadius_);
        // Never under the glass itself, which would darken it.
        QPainterPath outside;
        outside.addRect(QRectF(rect()));
        painter.setClipPath(outside.subtracted(shape));
        painter.setPen(Qt::NoPen);
        // Stacked faint layers make a soft edge that fades out within the
        // margin, a little lower than the content.
        const int blur = margin_ - 6;
        for (int step = blur; step > 0; --step) {
            const QRectF layer = content.translated(0, 4).adjusted(-step, -step, step, step);
            painter.setBrush(Painting::black(0.028));
            painter.drawPath(Painting::continuousRoundedRect(layer, cornerRadius_ + step));
        }
    }

private:
    double cornerRadius_;
    QRect contentRect_;
    int margin_ = 0;
};

namespace {

PanelWindowHints* panelHints()
{
    return AppContext::exists() ? AppContext::current().platform().panelWindowHints.get() : nullptr;
}

GlobalPointerWatch* pointerWatch()
{
    return AppContext::exists() ? AppContext::current().platform().globalPointerWatch.get() : nullptr;
}

} // namespace

QEasingCurve PanelShell::cubicBezier(QPointF c1, QPointF c2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return curve;
}

PanelShell::PanelShell(double cornerRadius, const QRect& anchorRect)
    : cornerRadius_(cornerRadius)
    , window_(std::make_unique<PanelSurface>(cornerRadius))
{
    if (QScreen* screen = QGuiApplication::screenAt(anchorRect.center()))
        window_->setScreen(screen);
    // The content sits at the clip's top-left; the clip follows the frame and
    // cuts the content while it rolls open or shut.
    clip_ = new QWidget(window_.get());
}

PanelShell::~PanelShell()
{
    removeWatchers();
    animation_.reset();
}

QWidget* PanelShell::window() const { return window_.get(); }

bool PanelShell::isShown() const { return window_->isVisible(); }

void PanelShell::setFrame(const QRect& frame)
{
    frame_ = frame;
    window_->setGeometry(frame.adjusted(-margin_, -margin_, margin_, margin_));
    clip_->setGeometry(margin_, margin_, frame.width(), frame.height());
    window_->setContentRect(clip_->geometry(), margin_);
    updateShape();
}

void PanelShell::setOpacity(double opacity) { window_->setWindowOpacity(opacity); }

void PanelShell::updateShape()
{
    PanelWindowHints* hints = panelHints();
    QWindow* handle = window_->windowHandle();
    if (!hints || !handle)
        return;
    QRegion outline;
    if (!clip_->geometry().isEmpty()) {
        const QPainterPath path = Painting::continuousRoundedRect(QRectF(clip_->geometry()), cornerRadius_);
        outline = QRegion(path.toFillPolygon().toPolygon());
    }
    if (margin_ > 0)
        hints->setShape(*handle, std::nullopt, outline); // the shadow takes no clicks
    else
        hints->setShape(*handle, outline, std::nullopt); // no black corners without a compositor
}

void PanelShell::compositingChanged()
{
    PanelWindowHints* hints = panelHints();
    const int margin = hints && hints->isCompositing() ? kShadowMargin : 0;
    if (margin == margin_)
        return;
    margin_ = margin;
    setFrame(frame_);
}

void PanelShell::show(const QRect& startFrame)
{
    window_->winId();
    if (PanelWindowHints* hints = panelHints())
        hints->apply(*window_->windowHandle());
    compositingChanged();
    installWatchers();
    setOpacity(0);
    setFrame(startFrame);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void PanelShell::animate(const QRect& toFrame, double toOpacity, double duration, const QEasingCurve& curve,
                         std::function<void()> done)
{
    // Replacing a running animation stops it where it is.
    animation_ = std::make_unique<PanelFrameAnimation>(
        frame_, toFrame, window_->windowOpacity(), toOpacity, duration, curve,
        [this](const QRect& frame, double opacity) {
            setFrame(frame);
            setOpacity(opacity);
        },
        std::move(done));
}

bool PanelShell::close(int topEdge, double duration, const QEasingCurve& curve, std::function<void()> closed)
{
    if (isClosing_)
        return false;
    isClosing_ = true;
    removeWatchers();
    QPointer<PanelShell> weakSelf(this);
    animate(QRect(frame_.x(), topEdge, frame_.width(), 0), 0.0, duration, curve,
            [weakSelf, closed = std::move(closed)] {
                if (!weakSelf)
                    return;
                if (closed)
                    closed();
                if (weakSelf)
                    weakSelf->window_->hide();
            });
    return true;
}

void PanelShell::requestClose()
{
    if (closeRequested)
        closeRequested();
}

void PanelShell::installWatchers()
{
    if (watchersInstalled_)
        return;
    watchersInstalled_ = true;
    // Presses aimed at this program's windows, and keys.
    qApp->installEventFilter(this);
    // Presses anywhere else on the desktop.
    QPointer<PanelShell> weakSelf(this);
    if (GlobalPointerWatch* watch = pointerWatch())
        pointerWatch_ = watch->start([weakSelf](QPoint at, Qt::MouseButton button) {
            if (weakSelf)
                weakSelf->outsidePress(at, button);
        });
    // The only signal for clicks on windows the pointer watch cannot see.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (watchersInstalled_ && state != Qt::ApplicationActive)
            requestClose();
    });
    if (PanelWindowHints* hints = panelHints())
        compositingWatch_ = hints->watchCompositing([weakSelf] {
            if (weakSelf)
                weakSelf->compositingChanged();
        });
}

void PanelShell::removeWatchers()
{
    if (!watchersInstalled_)
        return;
    watchersInstalled_ = false;
    qApp->removeEventFilter(this);
    disconnect(qApp, &QGuiApplication::applicationStateChanged, this, nullptr);
    if (GlobalPointerWatch* watch = pointerWatch(); watch && pointerWatch_)
        watch->stop(*pointerWatch_);
    pointerWatch_.reset();
    if (PanelWindowHints* hints = panelHints(); hints && compositingWatch_)
        hints->stopWatching(*compositingWatch_);
    compositingWatch_.reset();
}

void PanelShell::outsidePress(QPoint globalPosition, Qt::MouseButton button)
{
    if (button != Qt::LeftButton && button != Qt::RightButton)
        return;
    if (frame_.contains(globalPosition))
        return;
    // A press on one of this program's windows reaches the application's
    // filter, which swallows a left one; closing here first would let it through.
    if (QGuiApplication::topLevelAt(globalPosition))
        return;
    requestClose();
}

bool PanelShell::eventFilter(QObject* watched, QEvent* event)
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
        const bool swallow = mouse->button() == Qt::LeftButton;
        requestClose();
        // A right click still reaches its target (the status item reopens
        // nothing: its own close call is ignored).
        return swallow;
    }
    if (event->type() == QEvent::KeyPress && keyHandler)
        return keyHandler(*static_cast<QKeyEvent*>(event));
    return false;
}
