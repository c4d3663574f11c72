// Renders the status-bar pill for a given state into a PNG, for reviewing
// its looks without a desktop:
//
//   render_pill --out pill.png --title "Song" --artist "Band" --artwork cover.jpg
//       --playing --hover play --theme albumArt --hide title,visualizer --width 185 --scale 2
//
// The player state goes through the service's own notification path; the
// artwork is shown directly (no lookup runs here).
#include "RenderTool.h"
#include "design/AnimationDriver.h"
#include "design/OrvellaTheme.h"
#include "design/ThemeManager.h"
#include "nowplaying/NowPlayingService.h"
#include "pill/MenuBarPlayerView.h"
#include "pill/PillVisibilityManager.h"
#include "platform/AppContext.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QEnterEvent>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

int fail(const QString& message) { return RenderTool::fail("render_pill", message); }

// No players, no bar, no sound: only what the pill reads.
std::unique_ptr<Platform> quietPlatform() { return Platform::standins(); }

} // namespace

int main(int argc, char** argv)
{
    RenderTool::preferOffscreen();
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders the Orvella pill to a PNG."));
    parser.addHelpOption();
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("PNG file to write."), QStringLiteral("file"));
    const QCommandLineOption title(QStringLiteral("title"), QStringLiteral("Track title (none: idle)."),
                                   QStringLiteral("text"));
    const QCommandLineOption artist(QStringLiteral("artist"), QStringLiteral("Artist."), QStringLiteral("text"));
    const QCommandLineOption artwork(QStringLiteral("artwork"), QStringLiteral("Artwork image file."),
                                     QStringLiteral("file"));
    const QCommandLineOption playing(QStringLiteral("playing"), QStringLiteral("Show it playing."));
    const QCommandLineOption progress(QStringLiteral("progress"), QStringLiteral("Played fraction 0..1 (default 0.4)."),
                                      QStringLiteral("fraction"), QStringLiteral("0.4"));
    const QCommandLineOption hover(QStringLiteral("hover"),
                                   QStringLiteral("Pointer over: art, prev, play, next, title or bar."),
                                   QStringLiteral("target"));
    const QCommandLineOption theme(QStringLiteral("theme"),
                                   QStringLiteral("albumArt, classic, midnight, warmth, tide or dusk."),
                                   QStringLiteral("name"), QStringLiteral("classic"));
    const QCommandLineOption hide(QStringLiteral("hide"),
                                  QStringLiteral("Comma list of art, visualizer, title, prev, next."),
                                  QStringLiteral("list"));
    const QCommandLineOption width(QStringLiteral("width"),
                                   QStringLiteral("Pill width (default: what the switches need)."),
                                   QStringLiteral("points"));
    const QCommandLineOption scale(QStringLiteral("scale"), QStringLiteral("Device pixel ratio (default 2)."),
                                   QStringLiteral("ratio"), QStringLiteral("2"));
    const QCommandLineOption seconds(QStringLiteral("seconds"),
                                     QStringLiteral("Time to let pass before the render (default 1)."),
                                     QStringLiteral("s"), QStringLiteral("1"));
    parser.addOptions({out, title, artist, artwork, playing, progress, hover, theme, hide, width, scale, seconds});
    parser.process(app);

    if (!parser.isSet(out))
        return fail(QStringLiteral("--out is required"));
    const std::optional<OrvellaTheme> chosenTheme = OrvellaThemes::fromRawValue(parser.value(theme));
    if (!chosenTheme)
        return fail(QStringLiteral("unknown theme \"%1\"").arg(parser.value(theme)));
    bool ok = false;
    const double ratio = parser.value(scale).toDouble(&ok);
    if (!ok || !(ratio >= 1 && ratio <= 8))
        return fail(QStringLiteral("--scale must be between 1 and 8"));
    const double fraction = parser.value(progress).toDouble(&ok);
    if (!ok || !(fraction >= 0 && fraction <= 1))
        return fail(QStringLiteral("--progress must be between 0 and 1"));
    const double wait = parser.value(seconds).toDouble(&ok);
    if (!ok || !(wait >= 0 && wait <= 60))
        return fail(QStringLiteral("--seconds must be between 0 and 60"));
    const QString hovered = parser.value(hover);
    const QStringList targets = {QStringLiteral("art"),  QStringLiteral("prev"),  QStringLiteral("play"),
                                 QStringLiteral("next"), QStringLiteral("title"), QStringLiteral("bar")};
    if (!hovered.isEmpty() && !targets.contains(hovered))
        return fail(QStringLiteral("unknown hover target \"%1\"").arg(hovered));
    std::optional<QImage> cover;
    if (parser.isSet(artwork)) {
        QImageReader reader(parser.value(artwork));
        QImage image = reader.read();
        // An image that does not decode shows the placeholder, as in the program.
        if (image.isNull())
            std::fprintf(stderr, "render_pill: artwork not readable (%s); showing the placeholder\n",
                         qPrintable(reader.errorString()));
        else
            cover = image;
    }

    QTemporaryDir folder;
    if (!folder.isValid())
        return fail(QStringLiteral("no temporary folder"));
    int status = 0;
    {
        AppContext context(RenderTool::stillRuntime(folder.path()));
        context.setPlatform(quietPlatform());
        auto& scheduler = static_cast<ManualScheduler&>(context.scheduler());
        auto flush = [] {
            for (int i = 0; i < 4; ++i)
                QCoreApplication::processEvents();
        };
        scheduler.setBetweenTasks(flush);

        const QStringList hidden = parser.value(hide).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString& name : hidden)
            if (!QStringList({"art", "visualizer", "title", "prev", "next"}).contains(name))
                return fail(QStringLiteral("unknown element \"%1\"").arg(name));
        PillVisibilityManager& visibility = PillVisibilityManager::shared();
        visibility.setShowAlbumArt(!hidden.contains(QStringLiteral("art")));
        visibility.setShowVisualizer(!hidden.contains(QStringLiteral("visualizer")));
        visibility.setShowTitle(!hidden.contains(QStringLiteral("title")));
        visibility.setShowPrevButton(!hidden.contains(QStringLiteral("prev")));
        visibility.setShowNextButton(!hidden.contains(QStringLiteral("next")));
        ThemeManager::shared().setModeProperty(*chosenTheme);

        NowPlayingService service;
        if (parser.isSet(title)) {
            const double duration = 240;
            service.handleSpotifyNotification(
                {{QStringLiteral("Player State"),
                  parser.isSet(playing) ? QStringLiteral("Playing") : QStringLiteral("Paused")},
                 {QStringLiteral("Name"), parser.value(title)},
                 {QStringLiteral("Artist"), parser.value(artist)},
                 {QStringLiteral("Album"), QString()},
                 {QStringLiteral("Duration"), duration * 1000},
                 {QStringLiteral("Playback Position"), duration * fraction}});
            flush();
        }
        if (cover)
            ThemeManager::shared().updateArtwork(cover);

        MenuBarPlayerView view(&service);
        if (cover)
            view.setArtworkOverride(cover);
        const double pillWidth =
            parser.isSet(width) ? parser.value(width).toDouble(&ok) : visibility.preferredPillWidth();
        if (parser.isSet(width) && (!ok || !(pillWidth >= 40 && pillWidth <= 2000)))
            return fail(QStringLiteral("--width must be between 40 and 2000"));
        view.resize(int(std::lround(pillWidth)), 28);
        view.currentLayout();

        if (!hovered.isEmpty()) {
            const auto layout = view.currentLayout();
            QPointF at = layout.play.center();
            if (hovered == QLatin1String("art") && layout.art)
                at = layout.art->center();
            else if (hovered == QLatin1String("prev") && layout.prev)
                at = layout.prev->center();
            else if (hovered == QLatin1String("next") && layout.next)
                at = layout.next->center();
            else if (hovered == QLatin1String("title") && layout.title)
                at = layout.title->center();
            else if (hovered == QLatin1String("bar"))
                at = layout.progressBar.center();
            QEnterEvent enter(at, at, at);
            QCoreApplication::sendEvent(&view, &enter);
            QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&view, &move);
        }
        ThemeManager::shared().drainExtraction();
        flush();
        scheduler.advance(wait);
        AnimationDriver::shared().finishAll();
        flush();

        QImage image(QSize(int(std::ceil(view.width() * ratio)), int(std::ceil(view.height() * ratio))),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        if (!image.save(parser.value(out), "PNG"))
            status = fail(QStringLiteral("cannot write %1").arg(parser.value(out)));
    }
    return status;
}
