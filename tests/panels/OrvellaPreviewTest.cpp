#include "design/AnimationDriver.h"
#include "design/SystemSymbol.h"
#include "nowplaying/NowPlayingService.h"
#include "online/LyricsService.h"
#include "panels/OrvellaPreviewPanel.h"
#include "panels/OrvellaPreviewView.h"
#include "panels/PanelPlacement.h"
#include "panels/ScrubModel.h"
#include "panels/TransportButton.h"
#include "platform/UserDefaults.h"
#include "support/FakePlayerHost.h"
#include "support/ImageProbe.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

using App = FakePlayerHost::App;
using Role = OrvellaPreviewView::TransportRole;

const QRect kPrimary(0, 0, 1920, 1080);
const QRect kPrimaryFree(0, 28, 1920, 1052);

// Placement

TEST(PreviewPlacement, CentredBelowTheAnchorAndKeptEightInsideTheScreenItIsOn)
{
    const std::vector<ScreenArea> one = {{kPrimary, kPrimaryFree, true}};
    const std::vector<ScreenArea> two = {{kPrimary, kPrimaryFree, true},
                                         {QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 1024), false}};
    const std::vector<ScreenArea> narrow = {{QRect(0, 0, 300, 600), QRect(0, 0, 300, 600), true}};
    struct Case {
        const char* what;
        QRect anchor;
        const std::vector<ScreenArea>* screens;
        int x;
    };
    const Case cases[] = {
        {"centred", QRect(800, 0, 185, 28), &one, 702},
        {"middle 100 from the right edge: right edge 8 inside", QRect(1728, 0, 184, 28), &one, 1920 - 8 - 380},
        {"middle 100 from the left edge: left edge 8 inside", QRect(8, 0, 184, 28), &one, 8},
        {"a screen narrower than the panel: the left margin wins", QRect(50, 0, 185, 28), &narrow, 8},
        {"the anchor on a second screen: that screen's edges", QRect(3000, 0, 185, 28), &two, 3200 - 8 - 380},
        {"on a second screen's left part", QRect(1930, 0, 20, 28), &two, 1928},
        {"an anchor on no screen: the primary one", QRect(-5000, 0, 185, 28), &two, 8},
    };
    for (const Case& c : cases) {
        const std::optional<ScreenArea> screen = PanelPlacement::screenFor(c.anchor, *c.screens);
        ASSERT_TRUE(screen) << c.what;
        const QRect placed = PanelPlacement::centredBelow(c.anchor, QSize(380, 600), screen->available, 6, 8);
        EXPECT_EQ(placed, QRect(c.x, 34, 380, 600)) << c.what;
    }
    EXPECT_FALSE(PanelPlacement::screenFor(QRect(0, 0, 10, 10), {}));
    // A far-off anchor does not overflow.
    const QRect far = PanelPlacement::centredBelow(QRect(2147480000, 0, 2000, 28), QSize(380, 600), kPrimaryFree, 6, 8);
    EXPECT_EQ(far.x(), 1920 - 8 - 380);
}

// The panel

struct PreviewFixture : ::testing::Test {
    TestContext test;
    FakePlayerHost host{test};
    LocalHttpServer server;
    std::unique_ptr<NowPlayingService> service;

    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        test.context().defaults().setString(LyricsService::kBaseAddressKey, server.url().toString());
        server.hold(); // lyrics stay loading unless a test releases them
    }
    void TearDown() override
    {
        service.reset();
        server.release();
        TestContext::flushMainQueue();
    }
    void startService()
    {
        service = std::make_unique<NowPlayingService>();
        TestContext::flushMainQueue();
    }
    void play(const QString& title, const QString& artist, const QString& album = QStringLiteral("Album"),
              double duration = 200, double position = 30, const QString& state = QStringLiteral("playing"))
    {
        host.play(App::spotify, {title, artist, album, duration, QString()}, state, position);
        if (service) {
            host.postState(App::spotify);
            TestContext::flushMainQueue();
        }
    }
    void settle()
    {
        TestContext::flushMainQueue();
        AnimationDriver::shared().finishAll();
    }
};

struct PreviewPanel : PreviewFixture {
    std::unique_ptr<OrvellaPreviewPanel> panel;
    int closed = 0;
    const QRect anchor{800, 0, 185, 28};

    void make()
    {
        if (!service)
            startService();
        panel = std::make_unique<OrvellaPreviewPanel>(service.get(), anchor);
        panel->screens = [] { return std::vector<ScreenArea>{{kPrimary, kPrimaryFree, true}}; };
        panel->onClose = [this] { ++closed; };
    }
    void TearDown() override
    {
        panel.reset();
        PreviewFixture::TearDown();
    }
    bool key(int code)
    {
        QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
        return QApplication::sendEvent(panel->window()->windowHandle(), &event) && event.isAccepted()
            && !panel->view()->hasFocus();
    }
    bool keyConsumed(int code)
    {
        // The panel's filter consumes its keys before any widget sees them.
        int reached = 0;
        struct Probe : QObject {
            int* count;
            explicit Probe(int* c)
                : count(c)
            {}
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::KeyPress)
                    ++*count;
                return false;
            }
        } probe(&reached);
        panel->view()->installEventFilter(&probe);
        panel->view()->setFocus();
        QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(panel->window()->windowHandle(), &event);
        panel->view()->removeEventFilter(&probe);
        return reached == 0;
    }
};

TEST_F(PreviewPanel, SizedOnceToItsContentDropsDownWithAnOvershootAndClosesOnce)
{
    play(QStringLiteral("Song"), QStringLiteral("Band"));
    make();
    const QSize size = panel->view()->sizeHint();
    EXPECT_EQ(size.width(), 380);
    EXPECT_EQ(panel->frame().size(), size);
    EXPECT_FALSE(panel->window()->isVisible());

    panel->present();
    EXPECT_TRUE(panel->window()->isVisible());
    EXPECT_EQ(panel->frame(), QRect(702, 34, 380, 0)) << "a line at the top edge";
    EXPECT_TRUE(test.pointerWatch().isWatching()) << "watchers from the first frame";
    int tallest = 0;
    for (int i = 0; i < 30; ++i) {
        test.advance(0.45 / 30);
        tallest = std::max(tallest, panel->frame().height());
        EXPECT_EQ(panel->frame().top(), 34);
    }
    test.advance(0.05);
    EXPECT_EQ(panel->frame(), QRect(702, 34, 380, size.height()));
    EXPECT_GT(tallest, size.height()) << "the drop overshoots before it settles";
    EXPECT_DOUBLE_EQ(panel->window()->windowOpacity(), 1.0);

    // A later change of the content's height leaves the panel as it is.
    play(QStringLiteral("A title long enough to wrap onto a second line of the preview"), QStringLiteral("Band"),
         QString());
    EXPECT_NE(panel->view()->sizeHint().height(), size.height());
    EXPECT_EQ(panel->frame().size(), size);

    panel->close();
    panel->close();
    EXPECT_TRUE(panel->isClosing());
    EXPECT_FALSE(test.pointerWatch().isWatching());
    test.advance(0.29);
    EXPECT_EQ(closed, 0);
    test.advance(0.05);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(panel->frame(), QRect(702, 34, 380, 0));
    EXPECT_FALSE(panel->window()->isVisible());
    test.advance(1);
    EXPECT_EQ(closed, 1);
}

TEST_F(PreviewPanel, WithNoScreenNothingShowsAndTheOwnerStillHearsOnce)
{
    make();
    panel->screens = [] { return std::vector<ScreenArea>{}; };
    panel->present();
    EXPECT_FALSE(panel->window()->isVisible());
    EXPECT_FALSE(test.pointerWatch().isWatching());
    EXPECT_EQ(closed, 1);
    panel->close();
    panel->present();
    test.advance(1);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(panel->window()->isVisible());
}

TEST_F(PreviewPanel, TheOwnerMayDropThePanelInsideOnClose)
{
    make();
    panel->onClose = [this] {
        ++closed;
        panel.reset();
    };
    panel->present();
    test.advance(0.1);
    test.pointerWatch().press(QPoint(5, 900));
    test.advance(1);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(panel);
}

TEST_F(PreviewPanel, EscapeAndSpaceCloseAndAreConsumedOtherKeysReachTheContent)
{
    for (const int code : {int(Qt::Key_Escape), int(Qt::Key_Space)}) {
        closed = 0;
        make();
        panel->present();
        test.advance(0.1); // during the drop
        EXPECT_FALSE(keyConsumed(Qt::Key_A));
        EXPECT_FALSE(panel->isClosing());
        EXPECT_TRUE(keyConsumed(code)) << code;
        EXPECT_TRUE(panel->isClosing()) << code;
        test.advance(1);
        EXPECT_EQ(closed, 1);
        panel.reset();
    }
}

TEST_F(PreviewPanel, APressOutsideClosesItAPressInsideDoesNot)
{
    make();
    panel->present();
    test.advance(1);
    test.pointerWatch().press(panel->frame().center());
    test.pointerWatch().press(panel->frame().center(), Qt::MiddleButton);
    EXPECT_FALSE(panel->isClosing());
    test.pointerWatch().press(QPoint(100, 900), Qt::MiddleButton);
    EXPECT_FALSE(panel->isClosing());
    test.pointerWatch().press(QPoint(100, 900), Qt::RightButton);
    EXPECT_TRUE(panel->isClosing());
    test.advance(1);
    EXPECT_EQ(closed, 1);
}

// The view

struct PreviewView : PreviewFixture {
    std::unique_ptr<OrvellaPreviewView> view;
    int dismissed = 0;

    void make()
    {
        if (!service)
            startService();
        view = std::make_unique<OrvellaPreviewView>(service.get(), [this] { ++dismissed; });
        view->resize(view->sizeHint());
        view->show();
        settle();
    }
    void TearDown() override
    {
        view.reset();
        PreviewFixture::TearDown();
    }
    void mouse(QWidget& target, QEvent::Type type, QPointF at, Qt::MouseButtons held = Qt::NoButton)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, target.mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(&target, &event);
    }
    QPointF bandPoint(double fraction) const
    {
        const QRectF band = view->bandRect();
        return QPointF(band.left() + band.width() * fraction, band.center().y());
    }
    // Replies are chosen when a request arrives, and sent on release.
    void lyricsRecord(const QByteArray& json)
    {
        server.setResponse(QStringLiteral("/api/get"), "application/json", json);
    }
    void awaitLyrics()
    {
        ASSERT_TRUE(waitFor([] { return !LyricsService::shared().isLoading(); }));
        settle();
    }
    // On a dark desktop, as a person would see the translucent panel.
    QImage shot()
    {
        const QImage layer = ImageProbe::render(*view);
        QImage out(layer.size(), QImage::Format_ARGB32_Premultiplied);
        out.setDevicePixelRatio(2);
        out.fill(QColor(38, 44, 58));
        QPainter painter(&out);
        painter.drawImage(QPointF(), layer);
        return out;
    }
    void save(const QString& name)
    {
        const QString folder = qEnvironmentVariable("ORVELLA_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        EXPECT_TRUE(shot().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
};

const QByteArray kThreeLines =
    R"({"syncedLyrics":"[00:10.00]The first line\n[00:20.00]The second line\n[00:30.00]The third line","plainLyrics":"x"})";

TEST_F(PreviewView, TheThreePlacesFollowThePositionOnTheLinesAtTenTwentyAndThirty)
{
    play(QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("Album"), 200, 5);
    lyricsRecord(kThreeLines);
    make();
    EXPECT_EQ(view->placeholderText(), QStringLiteral("Loading lyrics…"));
    save(QStringLiteral("preview-loading-lyrics"));
    server.release();
    awaitLyrics();

    using Slots = std::array<QString, 3>;
    struct Case {
        double elapsed;
        Slots texts;
    };
    const Case cases[] = {
        {5, {"·", "♪", "The first line"}},
        {10, {"·", "The first line", "The second line"}},
        {25, {"The first line", "The second line", "The third line"}},
        {40, {"The second line", "The third line", "·"}},
    };
    for (const Case& c : cases) {
        service->seekTo(c.elapsed);
        const auto texts = view->lyricSlotTexts();
        ASSERT_TRUE(texts) << c.elapsed;
        EXPECT_EQ(*texts, c.texts) << c.elapsed;
    }
    // The change from 25 to 40 slides the rows: mid-way the old and the new
    // active lines both show.
    service->seekTo(25);
    settle();
    const QImage still = shot();
    save(QStringLiteral("preview-with-lyrics"));
    service->seekTo(40);
    test.advance(0.12);
    const QImage sliding = shot();
    save(QStringLiteral("preview-lyrics-sliding"));
    settle();
    const QImage after = shot();
    const QRect block(view->lyricsRect().toRect().topLeft() * 2, view->lyricsRect().toRect().size() * 2);
    EXPECT_GT(ImageProbe::meanDifference(sliding.copy(block), still.copy(block)), 1.0);
    EXPECT_GT(ImageProbe::meanDifference(sliding.copy(block), after.copy(block)), 1.0);
}

TEST_F(PreviewView, EqualTimesAndEmptyLinesAndTheThreePlaceholders)
{
    play(QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("Album"), 200, 12);
    lyricsRecord(R"({"syncedLyrics":"[00:10.00]Early\n[00:10.00]Late\n[00:20.00]\n[00:30.00]End"})");
    server.release();
    make();
    awaitLyrics();
    EXPECT_EQ(*view->lyricSlotTexts(), (std::array<QString, 3>{"Early", "Late", "♪"}));
    service->seekTo(20);
    EXPECT_EQ(*view->lyricSlotTexts(), (std::array<QString, 3>{"Late", "♪", "End"}));
    save(QStringLiteral("preview-empty-line"));

    struct Case {
        const char* title;
        QByteArray record; // empty: a miss
        const char* placeholder;
        const char* shot;
    };
    const Case cases[] = {
        {"Plain", R"({"plainLyrics":"Only words","syncedLyrics":null})", "Lyrics not synced",
         "preview-lyrics-not-synced"},
        {"Missing", "", "No lyrics available", "preview-no-lyrics"},
        {"Blank", R"({"plainLyrics":"","syncedLyrics":""})", "No lyrics available", nullptr},
    };
    for (const Case& c : cases) {
        if (c.record.isEmpty())
            server.setResponse(QStringLiteral("/api/get"), LocalHttpServer::Response{404, "application/json", "{}"});
        else
            server.setResponse(QStringLiteral("/api/get"), "application/json", c.record);
        server.setResponse(QStringLiteral("/api/search"), "application/json", "[]");
        server.hold();
        play(QString::fromLatin1(c.title), QStringLiteral("Band"));
        EXPECT_EQ(view->placeholderText(), QStringLiteral("Loading lyrics…")) << c.title;
        EXPECT_FALSE(view->lyricSlotTexts());
        server.release();
        awaitLyrics();
        EXPECT_EQ(view->placeholderText(), QString::fromUtf8(c.placeholder)) << c.title;
        if (c.shot)
            save(QString::fromLatin1(c.shot));
    }
    EXPECT_TRUE(SystemSymbol::exists(QStringLiteral("quote.bubble")));
}

TEST_F(PreviewView, LyricsAreAskedForOnScreenAndOncePerNewTitleOrArtistNeverForNotPlaying)
{
    startService();
    ASSERT_EQ(service->title(), QStringLiteral("Not Playing"));
    QSignalSpy asked(&LyricsService::shared(), &LyricsService::currentChanged);
    make();
    EXPECT_EQ(asked.size(), 0) << "nothing for Not Playing";

    struct Step {
        const char* title;
        const char* artist;
        const char* album;
        int requests;
    };
    const Step steps[] = {
        {"First", "Band", "Album", 1}, // playback starts with a new title
        {"First", "Band", "Other", 0}, // the album alone
        {"First", "Other Band", "Other", 1}, // one title, another artist: their own lyrics
        {"Second", "Someone", "Third", 1}, // everything at once: one request
        {"Second", "Someone", "Third", 0}, // the same again
    };
    for (const Step& s : steps) {
        asked.clear();
        play(QString::fromLatin1(s.title), QString::fromLatin1(s.artist), QString::fromLatin1(s.album));
        TestContext::flushMainQueue();
        EXPECT_EQ(asked.size() > 0 ? 1 : 0, s.requests) << s.title << " / " << s.artist << " / " << s.album;
    }
    // With the last lyrics shown, the player stopping keeps them and asks nothing.
    asked.clear();
    host.quit(App::spotify);
    TestContext::flushMainQueue();
    test.advance(3);
    ASSERT_EQ(service->title(), QStringLiteral("Not Playing"));
    EXPECT_EQ(asked.size(), 0);
}

TEST_F(PreviewView, TitleArtistAndAlbumLinesWithALongTitleOnTwoLinesEndingInAnEllipsis)
{
    play(QString(5000, QLatin1Char('W')), QStringLiteral("Band"), QString());
    make();
    ASSERT_EQ(view->titleLines().size(), 2);
    EXPECT_TRUE(view->titleLines()[1].endsWith(QStringLiteral("…")));
    EXPECT_TRUE(view->showsArtist());
    EXPECT_FALSE(view->showsAlbum());
    const int twoLines = view->sizeHint().height();

    play(QStringLiteral("Short & <b>bold</b>"), QString(), QStringLiteral("Album"));
    EXPECT_EQ(view->titleLines(), QStringList{QStringLiteral("Short & <b>bold</b>")});
    EXPECT_FALSE(view->showsArtist());
    EXPECT_TRUE(view->showsAlbum());
    EXPECT_LT(view->sizeHint().height(), twoLines);
    ImageProbe::render(*view);

    play(QStringLiteral("Words words words words words words words"), QStringLiteral("Band"), QStringLiteral("Album"));
    ASSERT_EQ(view->titleLines().size(), 2);
    EXPECT_FALSE(view->titleLines()[1].endsWith(QStringLiteral("…")));
}

QByteArray png(const QColor& left, const QColor& right, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width() / 2, size.height()), left);
    painter.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()), right);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(PreviewView, ArtworkFillsTheSquareKeepingItsAspectAndBrokenArtShowsThePlaceholder)
{
    server.release();
    // Twice as wide as high: filling the square keeps only its middle half.
    server.setResponse(QStringLiteral("/wide.png"), "image/png", png(Qt::red, Qt::blue, QSize(200, 100)));
    server.setResponse(QStringLiteral("/broken.png"), "image/png", "not an image at all");
    host.play(App::spotify, {"Song", "Band", "Album", 200, server.url("/wide.png").toString()}, "playing", 30);
    startService();
    service->waitForArtwork();
    TestContext::flushMainQueue();
    ASSERT_TRUE(service->artwork());
    make();
    const QImage withArt = shot();
    save(QStringLiteral("preview-with-art"));
    const QRectF art = view->artRect();
    EXPECT_TRUE(ImageProbe::near(ImageProbe::at(withArt, art.center() - QPointF(30, 0)), Qt::red, 12));
    EXPECT_TRUE(ImageProbe::near(ImageProbe::at(withArt, art.center() + QPointF(30, 0)), Qt::blue, 12));
    EXPECT_TRUE(ImageProbe::near(ImageProbe::at(withArt, QPointF(art.left() + 20, art.center().y())), Qt::red, 12));
    // Corners are rounded off.
    EXPECT_FALSE(ImageProbe::near(ImageProbe::at(withArt, art.topLeft() + QPointF(1, 1)), Qt::red, 40));

    // A fresh start on a track whose picture does not decode.
    view.reset();
    service.reset();
    host.play(App::spotify, {"Other", "Band", "Album", 200, server.url("/broken.png").toString()}, "playing", 30);
    startService();
    service->waitForArtwork();
    TestContext::flushMainQueue();
    make();
    const QImage broken = shot();
    save(QStringLiteral("preview-without-art"));
    const QColor placeholder = ImageProbe::at(broken, art.center() - QPointF(60, 60));
    EXPECT_LT(std::abs(placeholder.red() - placeholder.blue()), 12) << "a grey fill, not the old art";
    // The note symbol sits in the middle.
    EXPECT_GT(ImageProbe::at(broken, art.center()).lightness(), placeholder.lightness());
}

TEST_F(PreviewView, ScrubbingShowsThePointersTimeSeeksAtTheReleaseAndHolds)
{
    play(QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("Album"), 200, 30, QStringLiteral("paused"));
    make();
    EXPECT_EQ(view->elapsedText(), "0:30");
    const QString remaining = view->remainingText();
    EXPECT_EQ(remaining, "-2:50");
    const QImage idle = shot();

    mouse(*view, QEvent::MouseMove, bandPoint(0.2));
    mouse(*view, QEvent::MouseButtonPress, bandPoint(0.2), Qt::LeftButton);
    mouse(*view, QEvent::MouseMove, bandPoint(0.5), Qt::LeftButton);
    settle();
    EXPECT_EQ(view->elapsedText(), "1:40");
    EXPECT_EQ(view->remainingText(), remaining) << "the remaining time is the player's";
    const QImage dragging = shot();
    save(QStringLiteral("preview-scrubbing"));
    // The bar is thick with a knob at half, and filled to there.
    const QPointF knob = bandPoint(0.5);
    EXPECT_GT(ImageProbe::at(dragging, knob).lightness(), 200);
    EXPECT_GT(ImageProbe::at(dragging, bandPoint(0.4) + QPointF(0, 2)).lightness(),
              ImageProbe::at(idle, bandPoint(0.4) + QPointF(0, 2)).lightness() + 40);
    EXPECT_TRUE(host.commands.filter(QStringLiteral("seek")).isEmpty());

    mouse(*view, QEvent::MouseButtonRelease, bandPoint(0.5));
    EXPECT_EQ(host.commands.filter(QStringLiteral("seek")), QStringList{QStringLiteral("Spotify: seek 100.0")});
    EXPECT_DOUBLE_EQ(service->elapsed(), 100);
    test.advance(0.2);
    EXPECT_TRUE(view->scrub().scrubFraction());
    test.advance(0.2);
    EXPECT_FALSE(view->scrub().scrubFraction());

    // A click without movement seeks to its point; past the end, to the end.
    host.commands.clear();
    mouse(*view, QEvent::MouseButtonPress, bandPoint(0.25), Qt::LeftButton);
    mouse(*view, QEvent::MouseButtonRelease, bandPoint(0.25));
    mouse(*view, QEvent::MouseButtonPress, bandPoint(0.9), Qt::LeftButton);
    mouse(*view, QEvent::MouseMove, bandPoint(1.5), Qt::LeftButton);
    mouse(*view, QEvent::MouseButtonRelease, bandPoint(1.5));
    EXPECT_EQ(host.commands.filter(QStringLiteral("seek")),
              (QStringList{QStringLiteral("Spotify: seek 50.0"), QStringLiteral("Spotify: seek 200.0")}));
}

TEST_F(PreviewView, WithoutALengthTheBarIsEmptyAndNothingSeeks)
{
    play(QStringLiteral("Stream"), QStringLiteral("Band"), QStringLiteral("Album"), 0, 50);
    make();
    ASSERT_EQ(service->duration(), 0);
    EXPECT_EQ(view->elapsedText(), "0:50");
    EXPECT_EQ(view->remainingText(), QString());
    mouse(*view, QEvent::MouseButtonPress, bandPoint(0.5), Qt::LeftButton);
    mouse(*view, QEvent::MouseButtonRelease, bandPoint(0.5));
    EXPECT_FALSE(view->scrub().scrubFraction());
    EXPECT_TRUE(host.commands.filter(QStringLiteral("seek")).isEmpty());
    settle();
    const QImage image = shot();
    // The track shows, dim; no bright fill anywhere along it.
    for (double f : {0.02, 0.3, 0.7})
        EXPECT_LT(ImageProbe::at(image, bandPoint(f)).lightness(), 140) << f;
}

TEST_F(PreviewView, TransportButtonsSendTheirCommandsAndALateLeaveKeepsTheNewHover)
{
    play(QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("Album"), 200, 30, QStringLiteral("playing"));
    make();
    TransportButton* prev = view->transportButton(Role::prev);
    TransportButton* play = view->transportButton(Role::playPause);
    TransportButton* next = view->transportButton(Role::next);
    EXPECT_EQ(play->symbol(), "pause.fill");
    EXPECT_EQ(prev->style().diameter, 44);
    EXPECT_EQ(play->style().diameter, 56);
    // A centred row: 24 between the discs.
    const double gap =
        play->geometry().left() + play->discRect().left() - (prev->geometry().left() + prev->discRect().right());
    EXPECT_NEAR(gap, 24, 1);
    EXPECT_NEAR(play->geometry().center().x(), 190, 1);

    // Next is entered before prev's leave arrives.
    const auto centre = [](TransportButton* b) { return b->discRect().center(); };
    mouse(*prev, QEvent::MouseMove, centre(prev));
    EXPECT_EQ(view->hoveringButton(), Role::prev);
    mouse(*next, QEvent::MouseMove, centre(next));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(prev, &leave);
    EXPECT_EQ(view->hoveringButton(), Role::next);
    EXPECT_TRUE(next->isHovered());
    EXPECT_FALSE(prev->isHovered());

    for (TransportButton* button : {prev, play, next}) {
        mouse(*button, QEvent::MouseButtonPress, centre(button), Qt::LeftButton);
        EXPECT_TRUE(view->pressingButton());
        mouse(*button, QEvent::MouseButtonRelease, centre(button));
        EXPECT_FALSE(view->pressingButton());
    }
    EXPECT_EQ(host.commands,
              (QStringList{QStringLiteral("Spotify: previous track"), QStringLiteral("Spotify: playpause"),
                           QStringLiteral("Spotify: next track")}));
    EXPECT_EQ(dismissed, 0);
}

TEST_F(PreviewView, NotPlayingDimsTheProgressAndBrokenNumbersShowSafely)
{
    startService();
    make();
    const QImage image = shot();
    save(QStringLiteral("preview-not-playing"));
    EXPECT_EQ(view->elapsedText(), "0:00");
    EXPECT_EQ(view->placeholderText(), QStringLiteral("No lyrics available"));
    // The bar's track is there, but faint.
    const QColor track = ImageProbe::at(image, bandPoint(0.5));
    const QColor beside = ImageProbe::at(image, bandPoint(0.5) + QPointF(0, 7));
    EXPECT_LT(track.lightness() - beside.lightness(), 12);

    play(QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("Album"), 200, 250);
    EXPECT_EQ(ScrubModel::playedFraction(service->elapsed(), service->duration()), 1);
    ImageProbe::render(*view);
}

} // namespace
