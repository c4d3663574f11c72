#pragma once

#include "design/OrvellaTheme.h"
#include "platform/StoredSetting.h"

#include <QColor>
#include <QImage>
#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>

class SerialQueue;

// The chosen theme (persisted) and the accent colour in force. Under the
// album-art theme the colour is the artwork's average, made more saturated
// and held within a band of brightness, computed off the GUI thread.
class ThemeManager : public QObject {
    Q_OBJECT
public:
    static inline const QString kModeKey = QStringLiteral("orvella.theme.mode");
    static inline const QString kExtractionQueueLabel = QStringLiteral("com.quillfen.orvella.theme.extract");

    static ThemeManager& shared();
    ThemeManager();
    ~ThemeManager() override;

    OrvellaTheme mode() const { return mode_; }
    // The `mode` assignment: announces and recomputes also for the same theme;
    // stores only a changed one.
    void setModeProperty(OrvellaTheme mode);
    // Only when the theme differs from the current one.
    void setMode(OrvellaTheme mode);
    std::optional<QColor> tint() const { return tint_; }
    std::optional<QImage> lastArtwork() const { return lastArtwork_; }
    void updateArtwork(const std::optional<QImage>& artwork);

    // The album-art colour of an image; none when it has no pixels to read.
    static std::optional<QColor> extractTint(const QImage& image);

    // For tests: waits until queued extractions have run (their results are
    // then on the main queue).
    void drainExtraction();

Q_SIGNALS:
    void modeChanged(OrvellaTheme mode);
    // Every store of the tint, also of an equal value.
    void tintChanged();

private:
    void recomputeTint();
    void apply(const std::optional<QColor>& tint);

    StoredSetting<QString> storedMode_;
    OrvellaTheme mode_ = OrvellaTheme::classic;
    std::optional<QColor> tint_;
    std::optional<QImage> lastArtwork_;
    // Bumped by every recompute; an extraction result counts only while its
    // number is still the latest, so it never overrides a later decision.
    std::uint64_t generation_ = 0;
    // Last: its worker is joined before the rest of the manager goes.
    std::unique_ptr<SerialQueue> extractionQueue_;
};
