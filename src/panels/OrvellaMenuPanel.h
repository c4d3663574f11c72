#pragma once

#include "panels/OrvellaMenuItem.h"

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSizeF>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class OrvellaMenuView;
class PanelShell;
class QKeyEvent;
class QWidget;

// The glass right-click menu panel, placed below the status item: its top
// edge 6 below the item, its right edge on the item's right edge.
class OrvellaMenuPanel : public QObject {
    Q_OBJECT
public:
    using ItemsProvider = std::function<std::vector<OrvellaMenuItem>()>;

    static constexpr double kOpenDuration = 0.32;
    static constexpr double kCloseDuration = 0.24;
    static constexpr int kGap = 6;
    static constexpr int kMinimumLeft = 8;
    static constexpr double kCornerRadius = 14;
    // The transparent band around the menu that holds its shadow, while a
    // compositing manager can show it.
    static constexpr int kShadowMargin = 24; // as the shared panel window's

    // Made fitted to its content without showing it; anchorRect is the status
    // item's frame on screen.
    OrvellaMenuPanel(ItemsProvider itemsProvider, const QRect& anchorRect);
    ~OrvellaMenuPanel() override;

    void present();
    // Returns at once while already closing; otherwise calls onClose once
    // when the panel has closed, and then clears it.
    void close();

    std::function<void()> onClose;
    // Keys that run a command while the panel is open, then close it as an
    // action row does.
    std::vector<std::pair<QKeySequence, std::function<void()>>> keyCommands;

    QWidget* window() const;
    OrvellaMenuView* view() const { return view_; }
    // The menu's own frame on screen; the window is larger by the shadow
    // margin on each side.
    QRect frame() const;
    int shadowMargin() const;
    bool isClosing() const;
    bool isEntering() const { return isEntering_; }
    int pinnedTopY() const { return pinnedTopY_; }
    int pinnedRightX() const { return pinnedRightX_; }

private:
    void fit(QSizeF size);
    // Every key the panel acts on, while it is open.
    bool handleKeyPress(const QKeyEvent& key);

    std::unique_ptr<PanelShell> shell_;
    OrvellaMenuView* view_ = nullptr;
    int pinnedTopY_ = 0;
    int pinnedRightX_ = 0;
    bool isEntering_ = false;
};
