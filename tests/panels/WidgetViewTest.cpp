#include "panels/WidgetView.h"
#include "design/AnimationDriver.h"
#include "nowplaying/AudioSourceManager.h"
#include "nowplaying/NowPlayingService.h"
#include "online/LyricsService.h"
#include "panels/TransportButton.h"
#include "panels/WidgetManager.h"
#include "panels/WidgetWindow.h"
#include "platform/DebugLog.h"
#include "platform/UserDefaults.h"
#include "support/FakePlayerHost.h"
#include "support/FakeWidgetWindowHints.h"
#include "support/ImageProbe.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using App = FakePlayerHost::App;
using Control = WidgetView::Control;
using Elements = WidgetView::Elements;

const QByteArray kRecord =
    R"({"trackName":"Song","syncedLyrics":"[00:10.00]First line\n[00:15.50]\n[00:20.00]Second line"})";

// The brightest channel value inside a rectangle (device-independent pixels).
int brightest(const QImage& image, const QRectF& rect)
{
    const qreal ratio = image.devicePixelRatio();
    const QRect pixels = QRect(QPoint(int(rect.left() * ratio), int(rect.top() * ratio)),
                               QPoint(int(rect.right() * ratio) - 1, int(rect.bottom() * ratio) - 1))
                             .intersected(image.rect());
    int best = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            best = std::max({best, c.red(), c.green(), c.blue()});
        }
    return best;
}

// For a look: set ORVELLA_SCREENSHOT_DIR to keep the renders as PNG files.
void keepScreenshot(const QImage& image, const char* name)
{
    const QString folder = qEnvironmentVariable("ORVELLA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    image.save(QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png")), "PNG");
}

TEST(WidgetLyricLine, TheLastLineAtOrBeforeThePositionAndANoteOtherwise)
{
    const Lyrics timed{QStringLiteral("Song"),
                       QStringLiteral("Band"),
                       {{10.0, QStringLiteral("First"), std::nullopt}, {15.5, QStringLiteral("Second"), std::nullopt}},
                       std::nullopt};
    const Lyrics withEmptyLine{QStringLiteral("Song"),
                               QStringLiteral("Band"),
                               {{1.0, QStringLiteral("One"), std::nullopt}, {2.0, QString(), std::nullopt}},
                               std::nullopt};
    const Lyrics plainOnly{QStringLiteral("Song"), QStringLiteral("Band"), {}, QStringLiteral("Words\nMore")};
    struct Case {
        const char* what;
        std::optional<Lyrics> lyrics;
        double elapsed;
        QString text;
    };
    const Case cases[] = {
        {"before the first line", timed, 9.9, QStringLiteral("♪")},
        {"on the first line's time", timed, 10.0, QStringLiteral("First")},
        {"just before the second", timed, 15.4, QStringLiteral("First")},
        {"long after the last", timed, 200, QStringLiteral("Second")},
        {"an empty line", withEmptyLine, 3, QStringLiteral("♪")},
        {"only plain lyrics", plainOnly, 3, QStringLiteral("♪")},
        {"no lyrics", std::nullopt, 3, QStringLiteral("♪")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WidgetView::lyricLineText(c.lyrics, c.elapsed), c.text) << c.what;
}

TEST(WidgetLayout, EveryElementInItsPlaceAndNothingForSwitchedOffOnes)
{
    const QSizeF size(300, 140);
    const WidgetView::Layout all = WidgetView::layoutFor(size, Elements{true, true, true, true, true, true});
    ASSERT_TRUE(all.artwork && all.title && all.artist && all.lyric && all.bar && all.times && all.prev && all.play
                && all.next);
    // Three lines stand taller than the artwork, which is centred beside them.
    const double rowBottom = all.lyric->bottom();
    EXPECT_GT(rowBottom, 14 + 44);
    EXPECT_EQ(all.artwork->size(), QSizeF(44, 44));
    EXPECT_DOUBLE_EQ(all.artwork->left(), 14);
    EXPECT_DOUBLE_EQ(all.artwork->center().y(), (14 + rowBottom) / 2);
    EXPECT_DOUBLE_EQ(all.title->top(), 14);
    EXPECT_DOUBLE_EQ(all.title->left(), 14 + 44 + 12);
    EXPECT_DOUBLE_EQ(all.title->right(), 300 - 14 - 12) << "the spacer keeps its spacing";
    EXPECT_DOUBLE_EQ(all.artist->top(), all.title->bottom() + 2);
    EXPECT_DOUBLE_EQ(all.lyric->top(), all.artist->bottom() + 2 + 2) << "the lyric line's own padding";
    EXPECT_EQ(*all.bar, QRectF(14, rowBottom + 8, 272, 14));
    EXPECT_DOUBLE_EQ(all.times->top(), rowBottom + 8 + 14 + 4);
    EXPECT_DOUBLE_EQ(all.play->top(), all.times->bottom() + 8);
    EXPECT_EQ(all.play->size(), QSizeF(30, 30));
    EXPECT_EQ(all.prev->size(), QSizeF(24, 24));
    EXPECT_DOUBLE_EQ(all.play->center().x(), 150) << "the transport is centred";
    EXPECT_DOUBLE_EQ(all.play->left() - all.prev->right(), 16);
    EXPECT_DOUBLE_EQ(all.prev->center().y(), all.play->center().y());
    EXPECT_EQ(all.close, QRectF(300 - 6 - 16, 6, 16, 16));

    const WidgetView::Layout none = WidgetView::layoutFor(size, Elements{});
    EXPECT_FALSE(none.artwork || none.title || none.artist || none.lyric || none.bar || none.times || none.prev
                 || none.play || none.next);
    // Without artwork the texts start at the padding; without progress the transport moves up.
    const WidgetView::Layout bare = WidgetView::layoutFor(size, Elements{false, true, false, false, false, true});
    EXPECT_DOUBLE_EQ(bare.title->left(), 14);
    EXPECT_DOUBLE_EQ(bare.play->top(), bare.title->bottom() + 8);
}

// A view over a real service that follows the fake players, and the lyrics
// service asking a local server.
struct WidgetViewFixture : ::testing::Test {
    TestContext test;
    LocalHttpServer server;
    FakePlayerHost host{test};
    std::unique_ptr<NowPlayingService> service;
    std::unique_ptr<WidgetView> view;

    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        test.context().defaults().setString(LyricsService::kBaseAddressKey, server.url().toString());
        test.context().platform().widgetWindowHints = std::make_unique<FakeWidgetWindowHints>();
    }
    void TearDown() override
    {
        WidgetManager::shared().disable();
        TestContext::flushMainQueue();
        view.reset();
        service.reset();
    }

    WidgetManager& widget() { return WidgetManager::shared(); }

    void playSpotify(const QString& title, const QString& artist, const QString& album = QStringLiteral("Album"),
                     double position = 50)
    {
        host.play(App::spotify, {title, artist, album, 200, QString()}, QStringLiteral("playing"), position);
        if (service) {
            service->refresh();
            TestContext::flushMainQueue();
        }
    }
    void start()
    {
        service = std::make_unique<NowPlayingService>();
        TestContext::flushMainQueue();
    }
    WidgetView& makeView(QSize size = QSize(300, 140))
    {
        if (!service)
            start();
        view = std::make_unique<WidgetView>(*service);
        view->resize(size);
        settle();
        return *view;
    }
    void settle()
    {
        TestContext::flushMainQueue();
        AnimationDriver::shared().finishAll();
    }
    void hover(QWidget& target, bool inside)
    {
        if (inside) {
            QEnterEvent event(QPointF(150, 130), target.mapToGlobal(QPointF(150, 130)),
                              target.mapToGlobal(QPointF(150, 130)));
            QCoreApplication::sendEvent(&target, &event);
        } else {
            QEvent event(QEvent::Leave);
            QCoreApplication::sendEvent(&target, &event);
        }
        settle();
    }
    void allSwitches(bool on)
    {
        widget().setShowArtwork(on);
        widget().setShowTitle(on);
        widget().setShowArtist(on);
        widget().setShowProgress(on);
        widget().setShowTransport(on);
        widget().setShowLyric(on);
    }

    // Pointer events as the window system sends them, to whatever child is there.
    static void moveTo(QWidget& top, QPointF at) { QTest::mouseMove(top.windowHandle(), at.toPoint()); }
    static void press(QWidget& top, QPointF at)
    {
        QTest::mousePress(top.windowHandle(), Qt::LeftButton, {}, at.toPoint());
    }
    static void release(QWidget& top, QPointF at)
    {
        QTest::mouseRelease(top.windowHandle(), Qt::LeftButton, {}, at.toPoint());
    }

    // The real widget window, shown.
    WidgetWindow& showWindow()
    {
        widget().setService(service.get());
        widget().setEnabled(true);
        settle();
        return *dynamic_cast<WidgetWindow*>(widget().window());
    }

    // The lyrics the services asked for, "title|artist|album", since the last call.
    QStringList newFetches()
    {
        test.context().log().drain();
        QFile file(DebugLog::defaultPath());
        QStringList out;
        if (file.open(QIODevice::ReadOnly)) {
            static const QRegularExpression start(
                QStringLiteral("Lyrics: fetch start: title=(.*) artist=(.*) album=(.*)$"));
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (qsizetype i = fetchLinesSeen_; i < lines.size(); ++i)
                if (const auto match = start.match(lines[i]); match.hasMatch())
                    out.append(match.captured(1) + QLatin1Char('|') + match.captured(2) + QLatin1Char('|')
                               + match.captured(3));
            fetchLinesSeen_ = lines.size();
        }
        return out;
    }

private:
    qsizetype fetchLinesSeen_ = 0;
};

TEST_F(WidgetViewFixture, ElementsFollowTheSwitchesAndWhatPlays)
{
    // Idle: the title reads "Not Playing"; no artist, lyric line or progress.
    widget().setShowLyric(true);
    makeView();
    EXPECT_EQ(view->elements(), (Elements{true, true, false, false, false, true}));

    // A track: everything that is switched on.
    playSpotify(QStringLiteral("Song"), QStringLiteral("Band"));
    EXPECT_EQ(view->elements(), (Elements{true, true, true, true, true, true}));
    widget().setShowLyric(false);
    EXPECT_EQ(view->elements(), (Elements{true, true, true, false, true, true}));
    EXPECT_EQ(view->elapsedText(), QStringLiteral("0:50"));
    EXPECT_EQ(service->timeRemainingText(), QStringLiteral("-2:30"));

    // Everything off: only the card.
    allSwitches(false);
    EXPECT_EQ(view->elements(), Elements{});
    const WidgetView::Layout layout = view->currentLayout();
    EXPECT_FALSE(layout.play || layout.bar || layout.title);
}

TEST_F(WidgetViewFixture, SystemAudioShowsAnEmptyBarAndNoArtist)
{
    AudioSourceManager::shared().setEnabledSources(AudioSources{7});
    start();
    service->nextTrack(); // no player runs: system audio is the target
    test.advance(0.5);
    ASSERT_EQ(service->title(), QStringLiteral("System Audio"));
    makeView();
    EXPECT_EQ(view->elements(), (Elements{true, true, false, false, true, true}));
    EXPECT_EQ(service->timeRemainingText(), QString());
    EXPECT_EQ(view->elapsedText(), QStringLiteral("0:00"));
    // The bar's fill is empty: the track's faint line only.
    const QImage image = ImageProbe::renderOnBlack(*view);
    const QRectF bar = *view->currentLayout().bar;
    EXPECT_LT(brightest(image, QRectF(bar.left(), bar.center().y() - 1, 40, 2)), 70);
}

TEST_F(WidgetViewFixture, TheLyricLineShowsTheCurrentLineBrightAndTheNoteDimmed)
{
    server.setResponse(QStringLiteral("/api/get"), "application/json", kRecord);
    widget().setShowLyric(true);
    playSpotify(QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("Album"), 12);
    start();
    WidgetWindow& window = showWindow();
    ASSERT_TRUE(waitFor([] { return LyricsService::shared().current().has_value(); }));
    settle();
    WidgetView& shown = *window.view();

    struct Case {
        double position;
        const char* text;
        bool dimmed;
    };
    for (const Case& c :
         {Case{12, "First line", false}, Case{16, "♪", true}, Case{25, "Second line", false}, Case{5, "♪", true}}) {
        host.spotify().position = c.position;
        service->refresh();
        settle();
        EXPECT_EQ(shown.lyricLineText(), QString::fromUtf8(c.text)) << c.position;
        const QImage image = ImageProbe::renderOnBlack(shown);
        const int peak = brightest(image, *shown.currentLayout().lyric);
        if (c.dimmed)
            EXPECT_TRUE(peak > 60 && peak < 140) << c.position << ": " << peak;
        else
            EXPECT_GT(peak, 200) << c.position;
    }
}

TEST_F(WidgetViewFixture, AsksForLyricsWhenShownAndWhenTheTitleOrTheArtistChangesNotTheAlbum)
{
    // Every ask reaches the service's log at once; none reaches a server.
    test.context().defaults().setString(LyricsService::kBaseAddressKey, QStringLiteral("not a url"));
    const auto asked = [this] {
        TestContext::flushMainQueue();
        EXPECT_TRUE(waitFor([] { return !LyricsService::shared().isLoading(); }));
        return newFetches();
    };
    widget().setShowLyric(true);
    playSpotify(QStringLiteral("Song"), QStringLiteral("Band"));
    start();
    newFetches();
    showWindow();
    EXPECT_EQ(asked(), QStringList{"Song|Band|Album"}) << "when first shown";

    playSpotify(QStringLiteral("Other"), QStringLiteral("Band"));
    EXPECT_EQ(asked(), QStringList{"Other|Band|Album"}) << "a new title, once";
    playSpotify(QStringLiteral("Other"), QStringLiteral("Someone"));
    EXPECT_EQ(asked(), QStringList{"Other|Someone|Album"}) << "a new artist with the same title";
    playSpotify(QStringLiteral("Other"), QStringLiteral("Someone"), QStringLiteral("Live"));
    EXPECT_EQ(asked(), QStringList{}) << "the album alone";
    service->refresh();
    EXPECT_EQ(asked(), QStringList{}) << "the same track announced again";

    widget().setShowLyric(false);
    EXPECT_EQ(asked(), QStringList{});
    playSpotify(QStringLiteral("Third"), QStringLiteral("Band"));
    EXPECT_EQ(asked(), QStringList{}) << "with the lyric line off";
    widget().setShowLyric(true);
    EXPECT_EQ(asked(), QStringList{"Third|Band|Album"}) << "the line switched on";
    widget().setShowLyric(true);
    EXPECT_EQ(asked(), QStringList{}) << "switched on again while on";

    // Idle: nothing to ask for.
    host.quit(App::spotify);
    service->refresh();
    ASSERT_EQ(service->title(), QStringLiteral("Not Playing"));
    EXPECT_EQ(asked(), QStringList{});
}

TEST_F(WidgetViewFixture, TheDragGateShutsOverEachControlAndOpensOffIt)
{
    playSpotify(QStringLiteral("Song"), QStringLiteral("Band"));
    start();
    WidgetWindow& window = showWindow();
    QWidget& top = *window.widget();
    const WidgetView::Layout layout = window.view()->currentLayout();
    ASSERT_TRUE(layout.bar && layout.prev && layout.play && layout.next);

    struct Spot {
        const char* what;
        QPointF at;
        Control control;
    };
    const Spot spots[] = {
        {"the artwork", layout.artwork->center(), Control::none},
        {"the close button", layout.close.center(), Control::close},
        {"beside the close button", layout.close.center() - QPointF(14, -8), Control::none},
        {"the bar", layout.bar->center(), Control::progress},
        {"the time row", layout.times->center() + QPointF(0, 2), Control::none},
        {"prev", layout.prev->center(), Control::prev},
        {"between prev and play", QPointF(layout.prev->right() + 8, layout.play->center().y()), Control::none},
        {"play", layout.play->center(), Control::play},
        {"next", layout.next->center(), Control::next},
        {"beside next", layout.next->center() + QPointF(30, 0), Control::none},
    };
    for (const Spot& spot : spots) {
        EXPECT_EQ(window.view()->controlAt(spot.at), spot.control) << spot.what;
        moveTo(top, spot.at);
        settle();
        EXPECT_EQ(widget().allowWindowDrag(), spot.control == Control::none) << spot.what;
        EXPECT_EQ(window.isMovableByBackground(), spot.control == Control::none) << spot.what;
    }

    // Over play: hovered; pressed shrinks it.
    moveTo(top, layout.play->center());
    settle();
    TransportButton* play = window.view()->transportButton(Control::play);
    EXPECT_EQ(window.view()->hoveredButton(), Control::play);
    EXPECT_TRUE(play->isHovered());
    press(top, layout.play->center());
    EXPECT_TRUE(play->isPressed());
    EXPECT_EQ(window.view()->pressingButton(), Control::play);
    release(top, layout.play->center());
    EXPECT_FALSE(play->isPressed());
    EXPECT_TRUE(host.commands.contains(QStringLiteral("Spotify: playpause")));
}

TEST_F(WidgetViewFixture, ScrubbingTheBarSeeksAndShowsThePointersTime)
{
    playSpotify(QStringLiteral("Song"), QStringLiteral("Band"));
    start();
    WidgetWindow& window = showWindow();
    QWidget& top = *window.widget();
    const QRectF bar = *window.view()->currentLayout().bar;
    const QPoint middle = QPointF(bar.center()).toPoint();
    moveTo(top, middle);
    press(top, middle);
    EXPECT_EQ(window.view()->elapsedText(), QStringLiteral("1:40"));
    const QRect before = top.geometry();
    moveTo(top, QPoint(int(bar.right()) + 40, middle.y()));
    EXPECT_EQ(window.view()->elapsedText(), QStringLiteral("3:20")) << "past the end: the full length";
    release(top, QPoint(int(bar.right()) + 40, middle.y()));
    EXPECT_EQ(top.geometry(), before) << "scrubbing never moves the window";
    EXPECT_TRUE(host.commands.contains(QStringLiteral("Spotify: seek 200.0")))
        << host.commands.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(window.view()->scrub().scrubFraction().has_value()) << "held for a moment";
    test.advance(0.35);
    EXPECT_FALSE(window.view()->scrub().scrubFraction().has_value());
}

TEST_F(WidgetViewFixture, TheCloseButtonShowsOnHoverAndHidesTheWidget)
{
    start();
    WidgetWindow& window = showWindow();
    WidgetView& shown = *window.view();
    const QRectF close = shown.currentLayout().close;
    hover(shown, false);
    const QImage before = ImageProbe::renderOnBlack(shown);
    hover(shown, true);
    const QImage hovered = ImageProbe::renderOnBlack(shown);
    keepScreenshot(hovered, "widget-close-on-hover");
    // The note-white cross ring appears only on hover.
    EXPECT_LT(brightest(before, close), 90);
    EXPECT_GT(brightest(hovered, close), 140);
    hover(shown, false);
    EXPECT_LT(brightest(ImageProbe::renderOnBlack(shown), close), 90);

    QWidget& top = *window.widget();
    moveTo(top, close.center());
    press(top, close.center());
    release(top, close.center());
    settle();
    EXPECT_FALSE(widget().isEnabled());
    EXPECT_EQ(widget().window(), nullptr);
    EXPECT_EQ(test.context().defaults().boolValue(WidgetManager::kEnabledKey), false);

    // Shown again, its background drags at once, though it closed with the
    // pointer over a control.
    widget().setEnabled(true);
    settle();
    EXPECT_TRUE(widget().allowWindowDrag());
    EXPECT_TRUE(dynamic_cast<WidgetWindow*>(widget().window())->isMovableByBackground());
}

TEST_F(WidgetViewFixture, EverythingOnAndEverythingOffAsRendered)
{
    server.setResponse(QStringLiteral("/api/get"), "application/json", kRecord);
    widget().setShowLyric(true);
    playSpotify(QStringLiteral("A Song With A Rather Long Title"), QStringLiteral("The Band"), QStringLiteral("Album"),
                12);
    start();
    WidgetWindow& window = showWindow();
    ASSERT_TRUE(waitFor([] { return LyricsService::shared().current().has_value(); }));
    settle();
    WidgetView& shown = *window.view();
    hover(shown, true);
    const QImage full = ImageProbe::renderOnBlack(shown);
    keepScreenshot(full, "widget-everything-on");
    ASSERT_EQ(full.size(), QSize(600, 280));
    const WidgetView::Layout layout = shown.currentLayout();
    // Card: a dark fill with clear corners; the title bright, the artist dimmer.
    EXPECT_TRUE(ImageProbe::near(ImageProbe::at(full, QPointF(1, 1)), Qt::black, 4));
    EXPECT_GT(brightest(full, *layout.title), 220);
    const int artist = brightest(full, *layout.artist);
    EXPECT_TRUE(artist > 130 && artist < 200) << artist;
    // The placeholder's note and the played part of the bar (12 of 200 s).
    EXPECT_GT(brightest(full, layout.artwork->adjusted(14, 14, -14, -14)), 70);
    const QRectF bar = *layout.bar;
    EXPECT_GT(brightest(full, QRectF(bar.left() + 2, bar.center().y() - 0.5, 10, 1)), 180);
    EXPECT_LT(brightest(full, QRectF(bar.left() + 40, bar.center().y() - 0.5, 10, 1)), 70);
    // All three buttons are drawn.
    for (const QRectF& disc : {*layout.prev, *layout.play, *layout.next})
        EXPECT_GT(brightest(full, disc.adjusted(6, 6, -6, -6)), 180);

    allSwitches(false);
    settle();
    const QImage empty = ImageProbe::renderOnBlack(shown);
    keepScreenshot(empty, "widget-everything-off");
    // Only the card, and the close button while the pointer is over it.
    EXPECT_LT(brightest(empty, QRectF(10, 30, 280, 100)), 60);
    EXPECT_GT(brightest(empty, layout.close), 140);
    EXPECT_FALSE(shown.transportButton(Control::play)->isVisible());
}

} // namespace
