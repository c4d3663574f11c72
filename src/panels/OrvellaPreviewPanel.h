#pragma once

#include "nowplaying/NowPlayingService.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>

// The preview panel with large artwork, placed below the status item.
class OrvellaPreviewPanel : public QObject {
    Q_OBJECT
public:
    // Made without showing it; anchorRect is the status item's frame on screen.
    OrvellaPreviewPanel(NowPlayingService* service, const QRect& anchorRect);
    ~OrvellaPreviewPanel() override;

    void present();
    // Returns at once while already closing; otherwise calls onClose once
    // when the panel has closed, and then clears it.
    void close();

    std::function<void()> onClose;

private:
    QPointer<NowPlayingService> service_;
    QRect anchorRect_;
    bool closing_ = false;
};
