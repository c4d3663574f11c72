#pragma once

#include "nowplaying/NowPlayingService.h"

#include <QWidget>

// Stands in the status item until the pill arrives: the service's title on a
// dark pill, as wide as its slot. Without a service it shows "Not Playing".
class PlaceholderPillView : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderPillView(NowPlayingService* service = nullptr, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QString title() const { return title_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_ = QStringLiteral("Not Playing");
};
