#pragma once

#include "panels/OrvellaMenuStyle.h"
#include "platform/StoredSetting.h"

#include <QObject>
#include <QString>

// The chosen right-click menu style, persisted. GUI thread only.
class MenuStyleManager : public QObject {
    Q_OBJECT
public:
    static inline const QString kStyleKey = QStringLiteral("orvella.menu.style");

    static MenuStyleManager& shared();
    MenuStyleManager();
    ~MenuStyleManager() override;

    OrvellaMenuStyle style() const { return style_; }
    // Assigns and stores only a style that differs from the current one.
    void setStyle(OrvellaMenuStyle style);

Q_SIGNALS:
    void styleChanged(OrvellaMenuStyle style);

private:
    StoredSetting<QString> stored_;
    OrvellaMenuStyle style_ = OrvellaMenuStyle::classic;
};
