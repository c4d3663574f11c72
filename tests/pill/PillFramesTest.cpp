#include "PillFixture.h"

#include "audio/PowerModeManager.h"
#include "pill/VisualizerView.h"

#include <QDir>
#include <QFile>

// Frames of the pill at fixed moments of the manual clock, compared with
// frames rendered once and kept in tests/data/pill-frames. Set
// ORVELLA_WRITE_PILL_FRAMES=1 to write them anew (only when a look is meant
// to change).

namespace {

QString framesFolder() { return QStringLiteral(ORVELLA_TEST_DATA "/pill-frames"); }

bool writingFrames() { return qEnvironmentVariableIsSet("ORVELLA_WRITE_PILL_FRAMES"); }

// The largest difference of any channel of any pixel; 255 for another size.
// `where` gets the bounding box of the pixels that differ by more than 1.
int largestDifference(const QImage& a, const QImage& b, QRect* where = nullptr)
{
    if (a.size() != b.size())
        return 255;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int d =
                std::max({std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                          std::abs(qBlue(p[col]) - qBlue(q[col])), std::abs(qAlpha(p[col]) - qAlpha(q[col]))});
            largest = std::max(largest, d);
            if (d > 1 && where)
                *where |= QRect(col, row, 1, 1);
        }
    }
    return largest;
}

struct PillFrames : PillFixture {
    QStringList checked;

    void frame(const QString& name, const QImage& image)
    {
        const QString path = framesFolder() + QLatin1Char('/') + name + QStringLiteral(".png");
        checked << name;
        if (writingFrames()) {
            QDir().mkpath(framesFolder());
            ASSERT_TRUE(image.save(path)) << path.toStdString();
            return;
        }
        QImage expected(path);
        ASSERT_FALSE(expected.isNull()) << "no reference frame " << path.toStdString();
        expected.setDevicePixelRatio(image.devicePixelRatio());
        // Only rounding noise of the last bit of a channel is allowed.
        QRect where;
        EXPECT_LE(largestDifference(image, expected, &where), 1)
            << name.toStdString() << ", device pixels " << where.x() << "," << where.y() << " " << where.width() << "x"
            << where.height();
    }

    // Moments from the pill's creation. Actions fall on frames of the 60 Hz
    // clock and renders half-way between two, so which frame lands before a
    // render never hangs on rounding. Everything starts off the millisecond
    // grid, for the dates the meter draws are whole milliseconds.
    static constexpr double kOffGrid = 0.0004;
    static constexpr double kHalfFrame = 0.5 / 60;
    double at = 0;
    void actAt(double t) { advanceTo(t); }
    void renderAt(double t) { advanceTo(t + kHalfFrame); }
    void advanceTo(double to)
    {
        test.advance(to - at);
        at = to;
    }

    void setRate(std::int64_t fps)
    {
        PowerModeManager::shared().updateSettings(PowerMode::normal,
                                                  [fps](PowerModeSettings& s) { s.visualizerFPS = fps; });
    }
};

TEST_F(PillFrames, PlayingGlidingHoveredAndStoppingAtFixedMoments)
{
    setRate(30);
    ThemeManager::shared().setMode(OrvellaTheme::tide);
    playSpotify(QStringLiteral("A Long Song Title That Scrolls"), QStringLiteral("Band"), 240, 100,
                QStringLiteral("paused"));
    test.advance(kOffGrid);
    start();
    view->setArtworkOverride(solidImage(QColor(200, 60, 20)));
    settle();
    frame(QStringLiteral("paused"), render());

    // Playback starts: the play glyph turns, the bars dance, the fill glides.
    actAt(0);
    view->service()->togglePlayPause();
    TestContext::flushMainQueue();
    for (double t : {0.1, 0.25, 0.5, 1.1, 1.5, 2.3, 3.05})
        renderAt(t), frame(QStringLiteral("playing-%1").arg(qRound(t * 100)), render());

    // The pointer on the bar: it thickens and shows the knob.
    actAt(3.1);
    enter(QPointF(150, 25));
    moveTo(QPointF(150, 25));
    for (double t : {3.15, 3.3})
        renderAt(t), frame(QStringLiteral("bar-hovered-%1").arg(qRound(t * 100)), render());
    actAt(3.5);
    leave();
    renderAt(3.6);
    frame(QStringLiteral("bar-left"), render());

    // Stopped: the bars settle one after another.
    actAt(3.7);
    view->service()->togglePlayPause();
    TestContext::flushMainQueue();
    for (double t : {3.8, 4.2, 4.5, 5.5})
        renderAt(t), frame(QStringLiteral("stopping-%1").arg(qRound(t * 100)), render());

    // And the visualizer alone, at the moments of its own frames.
    double from = 6;
    for (std::int64_t fps : {30, 15}) {
        setRate(fps);
        actAt(from);
        view->service()->togglePlayPause();
        TestContext::flushMainQueue();
        for (double t : {0.2, 0.45, 0.7, 1.3}) {
            renderAt(from + t);
            frame(QStringLiteral("visualizer-%1fps-%2").arg(fps).arg(qRound(t * 100)),
                  ImageProbe::render(*view->visualizer()));
        }
        actAt(from + 1.5);
        view->service()->togglePlayPause();
        TestContext::flushMainQueue();
        from += 3.5;
    }
}

} // namespace
