#pragma once

#include "panels/AbstractWidgetWindow.h"
#include "platform/Scheduler.h"

#include <QList>
#include <QObject>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QVariant>

#include <memory>
#include <optional>

class AnimatedValue;
class NowPlayingService;
class QWidget;
class WidgetSurface;
class WidgetView;

// The floating widget's borderless window around the widget view. It opens
// where it was last left while that place is still on a screen, stores its
// frame once a move or a resize is over, floats above the other windows or
// not as the widget owner says, never takes the keyboard or activates the
// application, moves when its background is dragged and resizes by its
// edges. GUI thread only; made and held by WidgetManager.
//
// Frames are in the saved-frame convention (origin at the bottom left of the
// primary screen, y growing upward); the desktop's own coordinates appear
// only where the window is placed and read back.
class WidgetWindow final : public QObject, public AbstractWidgetWindow {
    Q_OBJECT
public:
    static constexpr QSizeF kMinimumSize{240, 60};
    static constexpr QSizeF kMaximumSize{520, 320};
    static constexpr double kCornerRadius = 16;
    // Origin of the default frame when there is no screen at all.
    static constexpr double kFallbackOrigin = 100;
    // A move or resize counts as over once the frame has held this long with
    // no pointer button down.
    static constexpr double kFrameSettle = 0.3;
    static constexpr double kFrameAnimation = 0.25;
    // How far in from each edge the pointer resizes instead of moving.
    static constexpr double kEdgeGrip = 5;

    // Made hidden; the owner sets its level and shows it.
    explicit WidgetWindow(NowPlayingService& service);
    ~WidgetWindow() override;

    void applyAlwaysOnTop(bool on) override;
    void orderFront() override;
    void close() override;
    void setFrameAnimated(const QRectF& frame) override;

    // The frame to open at: the stored one when it holds four finite numbers
    // (no Booleans, no text), a positive size, and, once its size is clamped
    // to the limits, meets one of `screens`; otherwise the default frame of
    // the main screen's visible area, or at (100, 100) without a screen.
    static QRectF initialFrame(const QVariant& stored, const std::optional<QRectF>& mainVisible,
                               const QList<QRectF>& screens);
    // Between the saved-frame convention and the desktop's coordinates, for
    // a primary screen at `primary` (desktop coordinates).
    static QRect toDesktop(const QRectF& frame, const QRect& primary);
    static QRectF fromDesktop(const QRect& frame, const QRect& primary);

    // The frame now, in the saved-frame convention.
    QRectF frame() const;
    bool isMovableByBackground() const { return movable_; }
    QWidget* widget() const;
    WidgetView* view() const { return view_; }

private:
    friend class WidgetSurface;

    void frameChanged();
    void settleFrame();
    void persistFrame();

    std::unique_ptr<WidgetSurface> surface_;
    WidgetView* view_ = nullptr;
    bool movable_ = true;
    bool alwaysOnTop_ = true;
    QRectF lastSaved_;
    ScheduledTask settle_;
    std::unique_ptr<AnimatedValue> frameAnimation_;
    QRectF animationFrom_;
    QRectF animationTo_;
};
