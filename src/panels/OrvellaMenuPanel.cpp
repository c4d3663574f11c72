#include "panels/OrvellaMenuPanel.h"

#include "design/AnimationDriver.h"
#include "panels/OrvellaMenuView.h"

#include <QApplication>
#include <QCursor>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

// Moves the window's frame and opacity together along one timing curve.
class PanelFrameAnimation : public Animation {
public:
    PanelFrameAnimation(QWidget& window, QRect toFrame, double toOpacity, double duration, QEasingCurve curve,
                        std::function<void()> onComplete)
        : window_(&window)
        , fromFrame_(window.geometry())
        , toFrame_(toFrame)
        , fromOpacity_(window.windowOpacity())
        , toOpacity_(toOpacity)
        , duration_(duration)
        , curve_(std::move(curve))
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
        if (!window_)
            return;
        const auto mix = [progress](double a, double b) { return a + (b - a) * progress; };
        const QRect frame(int(std::lround(mix(fromFrame_.x(), toFrame_.x()))),
                          int(std::lround(mix(fromFrame_.y(), toFrame_.y()))),
                          int(std::lround(mix(fromFrame_.width(), toFrame_.width()))),
                          int(std::lround(mix(fromFrame_.height(), toFrame_.height()))));
        window_->setGeometry(frame);
        window_->setWindowOpacity(mix(fromOpacity_, toOpacity_));
    }

    void complete()
    {
        // The callback may delete this animation's owner.
        if (std::function<void()> done = std::exchange(onComplete_, nullptr))
            done();
    }

    QPointer<QWidget> window_;
    QRect fromFrame_;
    QRect toFrame_;
    double fromOpacity_;
    double toOpacity_;
    double duration_;
    QEasingCurve curve_;
    std::function<void()> onComplete_;
    double start_;
};

namespace {

QEasingCurve cubicBezier(QPointF c1, QPointF c2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return curve;
}

} // namespace

OrvellaMenuPanel::OrvellaMenuPanel(ItemsProvider itemsProvider, const QRect& anchorRect)
    : window_(std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint))
    , pinnedTopY_(anchorRect.y() + anchorRect.height() + kGap)
    , pinnedRightX_(anchorRect.x() + anchorRect.width())
{
    window_->setAttribute(Qt::WA_TranslucentBackground);
    window_->setAttribute(Qt::WA_ShowWithoutActivating);
    window_->resize(300, 100);
    QPointer<OrvellaMenuPanel> weakSelf(this);
    // The view sits at the window's top-left; the window's frame clips it
    // while it rolls open or shut.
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
        window_.get());
    view_->move(0, 0);
    fit(view_->measuredSize());
}

OrvellaMenuPanel::~OrvellaMenuPanel()
{
    removeMonitors();
    animation_.reset();
}

void OrvellaMenuPanel::fit(QSizeF size)
{
    if (isEntering_ || !(size.width() > 0) || !(size.height() > 0))
        return;
    const int width = int(std::ceil(size.width()));
    const int height = int(std::ceil(size.height()));
    const QRect frame(std::max(pinnedRightX_ - width, kMinimumLeft), pinnedTopY_, width, height);
    if (frame != window_->geometry())
        window_->setGeometry(frame);
}

void OrvellaMenuPanel::present()
{
    if (isClosing_ || isEntering_ || window_->isVisible())
        return;
    const QRect fitted = window_->geometry();
    window_->setWindowOpacity(0);
    window_->setGeometry(fitted.x(), pinnedTopY_, fitted.width(), 0);
    window_->show();
    window_->raise();
    window_->activateWindow();
    isEntering_ = true;
    window_->setGeometry(fitted.x(), pinnedTopY_, fitted.width(), 0);
    QPointer<OrvellaMenuPanel> weakSelf(this);
    animation_ = std::make_unique<PanelFrameAnimation>(
        *window_, fitted, 1.0, kOpenDuration, cubicBezier({0.25, 1.0}, {0.5, 1.0}), [weakSelf] {
            if (!weakSelf)
                return;
            weakSelf->isEntering_ = false;
            if (!weakSelf->isClosing_)
                weakSelf->installMonitors();
        });
}

void OrvellaMenuPanel::close()
{
    if (isClosing_)
        return;
    isClosing_ = true;
    removeMonitors();
    const QRect current = window_->geometry();
    const QRect target(current.x(), pinnedTopY_, current.width(), 0);
    QPointer<OrvellaMenuPanel> weakSelf(this);
    // Replacing a running open animation stops it where it is.
    animation_ = std::make_unique<PanelFrameAnimation>(
        *window_, target, 0.0, kCloseDuration, cubicBezier({0.5, 0.0}, {0.75, 0.0}), [weakSelf] {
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
    qApp->installEventFilter(this);
    // Clicks aimed at other applications never reach us; the application
    // losing the active window to one of them stands in for them.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (monitorsInstalled_ && state != Qt::ApplicationActive)
            close();
    });
    monitorsInstalled_ = true;
}

void OrvellaMenuPanel::removeMonitors()
{
    if (!monitorsInstalled_)
        return;
    qApp->removeEventFilter(this);
    disconnect(qApp, &QGuiApplication::applicationStateChanged, this, nullptr);
    monitorsInstalled_ = false;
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
        if (window_->frameGeometry().contains(mouse->globalPosition().toPoint()))
            return false;
        close();
        // A right click still reaches its target (the status item reopens
        // nothing: its own close call is ignored).
        return mouse->button() == Qt::LeftButton;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        const QKeySequence pressed(key->keyCombination());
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
    return false;
}
