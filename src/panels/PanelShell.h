#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QPointF>
#include <QRect>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class PanelFrameAnimation;
class PanelSurface;
class QKeyEvent;
class QWidget;

// The window that the floating panels (the glass menu, the preview) share:
// a clear, frameless, always-on-top window on every desktop, its content cut
// to a rounded outline and clipped while it unrolls or rolls up, a soft
// shadow in a margin around it while a compositing manager runs, and the
// watchers that close it: a press anywhere outside it (in this program or
// another), the program losing the active window, and the panel's own keys.
// Frames are the content's rectangle in global coordinates; the window is
// larger by the shadow margin on each side.
class PanelShell : public QObject {
    Q_OBJECT
public:
    static constexpr int kShadowMargin = 24;

    // The window goes on the screen that holds the anchor.
    PanelShell(double cornerRadius, const QRect& anchorRect);
    ~PanelShell() override;

    QWidget* window() const;
    // The panel's content goes in here, at its top-left.
    QWidget* content() const { return clip_; }
    QRect frame() const { return frame_; }
    int shadowMargin() const { return margin_; }
    bool isClosing() const { return isClosing_; }
    bool isShown() const;

    void setFrame(const QRect& frame);
    void setOpacity(double opacity);

    // Hints, the shadow margin and the watchers first, so that keys and
    // outside presses count from the first frame; then shows the window at
    // `startFrame`, transparent, and gives it the keyboard.
    void show(const QRect& startFrame);
    // Moves the frame and the opacity together; replaces a running move,
    // which stops where it is. `done` runs at the end unless replaced.
    void animate(const QRect& toFrame, double toOpacity, double duration, const QEasingCurve& curve,
                 std::function<void()> done = {});
    // The close sequence: the watchers go, the content rolls up into
    // `topEdge` while fading out, then `closed` runs and the window hides.
    // Returns false (and does nothing) while already closing. `closed` may
    // destroy the shell's owner.
    bool close(int topEdge, double duration, const QEasingCurve& curve, std::function<void()> closed);

    // Keys while the watchers are installed; true consumes the key.
    std::function<bool(const QKeyEvent& key)> keyHandler;
    // A press outside, or the program losing the active window.
    std::function<void()> closeRequested;

    static QEasingCurve cubicBezier(QPointF c1, QPointF c2);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateShape();
    void compositingChanged();
    void installWatchers();
    void removeWatchers();
    void outsidePress(QPoint globalPosition, Qt::MouseButton button);
    void requestClose();

    double cornerRadius_;
    std::unique_ptr<PanelSurface> window_;
    QWidget* clip_ = nullptr;
    std::unique_ptr<PanelFrameAnimation> animation_;
    QRect frame_;
    int margin_ = 0;
    bool isClosing_ = false;
    bool watchersInstalled_ = false;
    std::optional<std::uint64_t> pointerWatch_;
    std::optional<std::uint64_t> compositingWatch_;
};
