#include "design/ThemeManager.h"

#include "platform/AppContext.h"
#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"

#include <QThread>

#include <algorithm>
#include <cmath>

ThemeManager& ThemeManager::shared() { return AppContext::current().shared<ThemeManager>(); }

ThemeManager::ThemeManager()
    : storedMode_(AppContext::current().defaults(), kModeKey)
    , extractionQueue_(std::make_unique<SerialQueue>(kExtractionQueueLabel))
{
    mode_ = OrvellaThemes::fromRawValue(storedMode_.value()).value_or(OrvellaTheme::classic);
    recomputeTint();
}

ThemeManager::~ThemeManager()
{
    // Join the worker while the manager is whole; its posted results die with it.
    extractionQueue_.reset();
}

void ThemeManager::setModeProperty(OrvellaTheme mode)
{
    mode_ = mode;
    Q_EMIT modeChanged(mode);
    storedMode_.store(OrvellaThemes::rawValue(mode));
    recomputeTint();
}

void ThemeManager::setMode(OrvellaTheme mode)
{
    if (mode != mode_)
        setModeProperty(mode);
}

void ThemeManager::updateArtwork(const std::optional<QImage>& artwork)
{
    lastArtwork_ = artwork;
    if (mode_ == OrvellaTheme::albumArt)
        recomputeTint();
}

void ThemeManager::drainExtraction() { extractionQueue_->drain(); }

void ThemeManager::recomputeTint()
{
    const std::uint64_t generation = ++generation_;
    if (std::optional<QColor> fixed = OrvellaThemes::staticTint(mode_)) {
        apply(fixed);
        return;
    }
    if (mode_ == OrvellaTheme::albumArt && lastArtwork_) {
        // The tint stays as it is until the colour arrives.
        extractionQueue_->async([this, image = *lastArtwork_, generation] {
            const std::optional<QColor> color = extractTint(image);
            dispatchMain(this, [this, color, generation] {
                if (generation == generation_ && mode_ == OrvellaTheme::albumArt)
                    apply(color);
            });
        });
        return;
    }
    apply(std::nullopt);
}

void ThemeManager::apply(const std::optional<QColor>& tint)
{
    if (QThread::currentThread() != thread()) {
        dispatchMain(this, [this, tint] { apply(tint); });
        return;
    }
    tint_ = tint;
    Q_EMIT tintChanged();
}

std::optional<QColor> ThemeManager::extractTint(const QImage& image)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return std::nullopt;
    // The plain mean of the stored (premultiplied) pixels, without colour
    // management, read back as one 8-bit pixel.
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (pixels.isNull())
        return std::nullopt;
    quint64 red = 0, green = 0, blue = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            red += quint64(qRed(row[x]));
            green += quint64(qGreen(row[x]));
            blue += quint64(qBlue(row[x]));
        }
    }
    const double count = double(pixels.width()) * double(pixels.height());
    auto byte = [count](quint64 sum) { return std::clamp(std::lround(double(sum) / count), 0L, 255L) / 255.0; };
    const QColor average = QColor::fromRgbF(float(byte(red)), float(byte(green)), float(byte(blue)));

    float hue = 0, saturation = 0, brightness = 0;
    average.getHsvF(&hue, &saturation, &brightness);
    // An achromatic colour has no hue; it counts as 0.
    if (!(hue >= 0))
        hue = 0;
    const double s = std::clamp(saturation * 1.6, 0.45, 1.0);
    const double b = std::clamp(brightness * 1.15, 0.55, 0.78);
    return QColor::fromHsvF(hue, float(s), float(b), 1.0f);
}
