#pragma once

#include "panels/PanelPlacement.h"

#include <QObject>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class NowPlayingService;
class OrvellaPreviewView;
class PanelShell;
class QKeyEvent;
class QWidget;

// The now-playing preview (large artwork, lyrics, scrub bar, transport),
// centred below the status item on the screen that holds it. Made for one
// opening: it drops down when presented, closes on a click outside it, on
// Escape or on Space, and tells its owner once that it has closed.
class OrvellaPreviewPanel : public QObject {
    Q_OBJECT
public:
    static constexpr double kOpenDuration = 0.45;
    static constexpr double kCloseDuration = 0.3;
    static constexpr int kGap = 6;
    static constexpr int kScreenMargin = 8;
    static constexpr double kCornerRadius = 22;

    // Sized once to its content, without showing it; anchorRect is the
    // status item's frame on screen.
    OrvellaPreviewPanel(NowPlayingService* service, const QRect& anchorRect);
    ~OrvellaPreviewPanel() override;

    // Places and shows the panel. With no screen at all nothing is shown and
    // onClose runs at once, so the owner lets go of it.
    void present();
    // Returns at once while already closing; otherwise calls onClose once
    // when the panel has closed, and then clears it.
    void close();

    std::function<void()> onClose;
    // The screens to place on; the desktop's unless a test says otherwise.
    std::function<std::vector<ScreenArea>()> screens = PanelPlacement::currentScreens;

    QRect anchorRect() const { return anchorRect_; }
    int topEdge() const { return anchorRect_.y() + anchorRect_.height() + kGap; }
    QWidget* window() const;
    OrvellaPreviewView* view() const { return view_; }
    QRect frame() const;
    int shadowMargin() const;
    bool isClosing() const;

private:
    bool handleKeyPress(const QKeyEvent& key);

    QRect anchorRect_;
    std::unique_ptr<PanelShell> shell_;
    OrvellaPreviewView* view_ = nullptr;
    bool presented_ = false;
    bool closing_ = false;
};
