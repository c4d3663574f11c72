#pragma once

#include "design/OrvellaTheme.h"

#include <QColor>
#include <QImage>
#include <QObject>

#include <optional>

// The chosen theme and the accent colour in force. (Placeholder: no album-art
// tint until built.)
class ThemeManager : public QObject {
    Q_OBJECT
public:
    static ThemeManager& shared();
    ThemeManager();
    ~ThemeManager() override;

    OrvellaTheme mode() const { return mode_; }
    void setModeProperty(OrvellaTheme mode); // the `mode` assignment: always runs the change step
    void setMode(OrvellaTheme mode);         // only when it differs
    std::optional<QColor> tint() const { return tint_; }
    void updateArtwork(const std::optional<QImage>& artwork);

Q_SIGNALS:
    void modeChanged(OrvellaTheme mode);
    void tintChanged();

private:
    OrvellaTheme mode_ = OrvellaTheme::albumArt;
    std::optional<QColor> tint_;
    std::optional<QImage> lastArtwork_;
};
