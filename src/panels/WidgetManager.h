#pragma once

#include "nowplaying/NowPlayingService.h"

#include <QObject>
#include <QPointer>
#include <QString>


// The floating widget's settings and its window. GUI thread only.
class WidgetManager : public QObject {
    Q_OBJECT
public:
    static inline const QString kEnabledKey = QStringLiteral("orvella.widget.enabled");

    static WidgetManager& shared();
    WidgetManager();
    ~WidgetManager() override;

    // The service the widget shows; held weakly. Without one no widget
    // window can be made.
    NowPlayingService* service() const { return service_; }
    void setService(NowPlayingService* service) { service_ = service; }

    bool isEnabled() const { return isEnabled_; }
    // Every assignment stores the switch.
    void setEnabled(bool enabled);

    // Reopens the widget window when the switch is on.
    void restoreIfNeeded();

Q_SIGNALS:
    void isEnabledChanged(bool isEnabled);

private:
    QPointer<NowPlayingService> service_;
    bool isEnabled_ = false;
};
