#pragma once

#include "panels/OrvellaMenuItem.h"

#include <QObject>
#include <QRect>

#include <functional>
#include <vector>

// The glass right-click menu panel, placed below the status item.
class OrvellaMenuPanel : public QObject {
    Q_OBJECT
public:
    using ItemsProvider = std::function<std::vector<OrvellaMenuItem>()>;

    // Made without showing it; anchorRect is the status item's frame on screen.
    OrvellaMenuPanel(ItemsProvider itemsProvider, const QRect& anchorRect);
    ~OrvellaMenuPanel() override;

    void present();
    // Returns at once while already closing; otherwise calls onClose once
    // when the panel has closed, and then clears it.
    void close();

    std::function<void()> onClose;

private:
    ItemsProvider itemsProvider_;
    QRect anchorRect_;
    bool closing_ = false;
};
