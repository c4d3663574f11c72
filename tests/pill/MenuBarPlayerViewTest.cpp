#include "PillFixture.h"

#include "audio/PowerModeManager.h"
#include "pill/MarqueeText.h"
#include "pill/PillNotifications.h"
#include "pill/PillVisibilityManager.h"
#include "pill/VisualizerView.h"
#include "platform/NotificationCenter.h"
#include "support/FakeWorkspace.h"

#include <QSignalSpy>

using Elements = MenuBarPlayerView::Elements;

namespace {

void expectRect(const std::optional<QRectF>& actual, const QRectF& expected, const char* what, int width)
{
    ASSERT_TRUE(actual.has_value()) << what << " missing at width " << width;
    EXPECT_NEAR(actual->x(), expected.x(), 0.01) << what << " at width " << width;
    EXPECT_NEAR(actual->y(), expected.y(), 0.01) << what << " at width " << width;
    EXPECT_NEAR(actual->width(), expected.width(), 0.01) << what << " at width " << width;
    EXPECT_NEAR(actual->height(), expected.height(), 0.01) << what << " at width " << width;
}

QColor pixel(const QImage& image, double x, double y) { return ImageProbe::at(image, QPointF(x, y)); }

int brightPixels(const QImage& image, const QRectF& area, int threshold = 150)
{
    int count = 0;
    const qreal r = image.devicePixelRatio();
    for (int y = int(area.top() * r); y < int(area.bottom() * r); ++y)
        for (int x = int(area.left() * r); x < int(area.right() * r); ++x)
            if (image.pixelColor(x, y).red() > threshold && image.pixelColor(x, y).alpha() > threshold)
                ++count;
    return count;
}

} // namespace

// Layout

TEST(PillLayout, ElementsAtTheWidthsOfTheVisibilityTable)
{
    struct Case {
        Elements shown;
        int width;
        std::optional<QRectF> art, visualizer, prev;
        QRectF play;
        std::optional<QRectF> next, title;
    };
    const QRectF none;
    const std::vector<Case> cases = {
        // Every element: the title takes what the others leave.
        {{true, true, true, true, true},
         185,
         QRectF(9, 6, 14, 14),
         QRectF(27, 7.5, 14, 11),
         QRectF(45, 3, 22, 20),
         QRectF(69, 3, 22, 20),
         QRectF(93, 3, 22, 20),
         QRectF(117, 6, 59, 14)},
        // Nothing optional: the play button alone, centred.
        {{false, false, false, false, false}, 40, {}, {}, {}, QRectF(9, 3, 22, 20), {}, {}},
        // No title: the row keeps its natural width, centred.
        {{true, true, true, true, false},
         124,
         QRectF(9, 6, 14, 14),
         QRectF(27, 7.5, 14, 11),
         QRectF(45, 3, 22, 20),
         QRectF(69, 3, 22, 20),
         QRectF(93, 3, 22, 20),
         {}},
        // Title and play only.
        {{false, false, false, false, true}, 101, {}, {}, {}, QRectF(9, 3, 22, 20), {}, QRectF(33, 6, 59, 14)},
        // Mixed: no art, no next button.
        {{false, true, true, false, true},
         143,
         {},
         QRectF(9, 7.5, 14, 11),
         QRectF(27, 3, 22, 20),
         QRectF(51, 3, 22, 20),
         {},
         QRectF(75, 6, 59, 14)},
        // A host wider than the budget: a narrow row centres without a title.
        {{false, false, false, false, false}, 60, {}, {}, {}, QRectF(19, 3, 22, 20), {}, {}},
    };
    for (const Case& c : cases) {
        const auto layout = MenuBarPlayerView::layoutFor(QSizeF(c.width, 28), c.shown);
        EXPECT_EQ(layout.row, QRectF(1, 3, c.width - 2, 20));
        EXPECT_EQ(layout.progressBar, QRectF(1, 23, c.width - 2, 4));
        expectRect(layout.play, c.play, "play", c.width);
        for (auto [actual, expected, name] :
             {std::tuple{layout.art, c.art, "art"}, std::tuple{layout.visualizer, c.visualizer, "visualizer"},
              std::tuple{layout.prev, c.prev, "prev"}, std::tuple{layout.next, c.next, "next"},
              std::tuple{layout.title, c.title, "title"}}) {
            if (expected)
                expectRect(actual, *expected, name, c.width);
            else
                EXPECT_FALSE(actual.has_value()) << name << " at width " << c.width;
        }
    }
}

TEST(PillLayout, MeterHiddenByThePowerModeTakesNoRoom)
{
    const auto layout = MenuBarPlayerView::layoutFor(QSizeF(167, 28), Elements{}, 0);
    EXPECT_FALSE(layout.visualizer.has_value());
    expectRect(layout.prev, QRectF(27, 3, 22, 20), "prev", 167);
}

TEST(PillTitle, ComposesTitleAndArtist)
{
    struct Case {
        const char* title;
        const char* artist;
        const char* shown;
    };
    for (const Case& c : {Case{"Not Playing", "Someone", "Not Playing"}, Case{"Song", "", "Song"},
                          Case{"Song", "Band", "Song \u2014 Band"}, Case{"System Audio", "", "System Audio"}})
        EXPECT_EQ(MenuBarPlayerView::titleText(QString::fromUtf8(c.title), QString::fromUtf8(c.artist)),
                  QString::fromUtf8(c.shown));
}

// Rendering

TEST_F(PillFixture, IdlePillShowsThePlaceholderAndThePlayGlyph)
{
    start();
    EXPECT_EQ(view->marquee()->text(), QStringLiteral("Not Playing"));
    EXPECT_EQ(view->marquee()->geometry(), QRect(117, 6, 59, 14));
    const QImage image = render();
    // The translucent base between elements.
    EXPECT_TRUE(ImageProbe::near(pixel(image, 180, 14), QColor(0, 0, 0, 82), 4))
        << pixel(image, 180, 14).name(QColor::HexArgb).toStdString();
    // The art's placeholder: white 0.06 over the base, with a glyph in the middle.
    EXPECT_TRUE(ImageProbe::near(pixel(image, 11, 17.5), QColor(42, 42, 42, 92), 6))
        << pixel(image, 11, 17.5).name(QColor::HexArgb).toStdString();
    EXPECT_GT(brightPixels(image, QRectF(13, 10, 6, 6), 60), 4);
    // The play circle at 0.1 and its glyph near white.
    EXPECT_TRUE(ImageProbe::near(pixel(image, 80, 20), QColor(66, 66, 66, 99), 8))
        << pixel(image, 80, 20).name(QColor::HexArgb).toStdString();
    EXPECT_GT(pixel(image, 79, 13).red(), 220);
    // The side buttons have no background, only their glyphs.
    EXPECT_TRUE(ImageProbe::near(pixel(image, 47, 19), QColor(0, 0, 0, 82), 4));
    EXPECT_GT(brightPixels(image, QRectF(50, 10, 12, 6), 100), 4);
    // The title is drawn inside its area.
    EXPECT_GT(brightPixels(image, QRectF(117, 6, 59, 14), 150), 20);
}

TEST_F(PillFixture, SolidArtworkFillsTheSquareAndTintsTheGlassUnderTheAlbumArtTheme)
{
    ThemeManager::shared().setMode(OrvellaTheme::albumArt);
    playSpotify(QStringLiteral("Song"), QStringLiteral("Band"));
    start();
    const QImage red = solidImage(QColor(255, 0, 0), QSize(300, 120)); // not square: cut to the square
    view->setArtworkOverride(red);
    ThemeManager::shared().updateArtwork(red);
    ThemeManager::shared().drainExtraction();
    settle();
    const QImage image = render();
    EXPECT_TRUE(ImageProbe::near(pixel(image, 16, 13), QColor(255, 0, 0), 4));
    // Square corners are cut by the rounded clip.
    EXPECT_LT(pixel(image, 9.1, 6.1).red(), 200);
    // Red averages to hue 0, full saturation, brightness 0.78; plus-lighter
    // at 0.28 (the gradient's middle) over the 0.32 black base.
    EXPECT_TRUE(ImageProbe::near(pixel(image, 180, 14), QColor(93, 0, 0, 153), 6))
        << pixel(image, 180, 14).name(QColor::HexArgb).toStdString();
    EXPECT_EQ(view->marquee()->text(), QStringLiteral("Song \u2014 Band"));
    EXPECT_GT(pixel(image, 78.3, 13).red(), 200); // the pause glyph's left bar
}

TEST_F(PillFixture, FixedThemeTintsWithItsColourAndClassicHasNoTintLayer)
{
    ThemeManager::shared().setMode(OrvellaTheme::tide);
    playSpotify(QStringLiteral("Song"), QStringLiteral("Band"));
    start();
    view->setArtworkOverride(solidImage(QColor(0, 255, 0)));
    settle();
    QImage image = render();
    // Tide (0.30, 0.62, 0.85) at 0.28 added to the base.
    const double a = 0.28 + 0.32;
    const QColor expected(int(0.30 * 0.28 / a * 255), int(0.62 * 0.28 / a * 255), int(0.85 * 0.28 / a * 255),
                          int(a * 255));
    EXPECT_TRUE(ImageProbe::near(pixel(image, 180, 14), expected, 6))
        << pixel(image, 180, 14).name(QColor::HexArgb).toStdString();
    EXPECT_TRUE(ImageProbe::near(pixel(image, 16, 13), QColor(0, 255, 0), 4));

    ThemeManager::shared().setMode(OrvellaTheme::classic);
    // The tint fades out over 0.45 s, ease-in-out: half-way it is still there.
    test.advance(0.2);
    EXPECT_GT(pixel(render(), 180, 14).blue(), 20);
    test.advance(0.3);
    image = render();
    EXPECT_TRUE(ImageProbe::near(pixel(image, 180, 14), QColor(0, 0, 0, 82), 4));
    EXPECT_EQ(AnimationDriver::shared().runningAnimations(), 0);
}

TEST_F(PillFixture, HoveredButtonsGrowAndLightTheirBackground)
{
    start();
    enter(QPointF(56, 13));
    moveTo(QPointF(56, 13));
    EXPECT_EQ(view->hoveredButton(), QStringLiteral("prev"));
    settle();
    QImage image = render();
    // Rounded background at 0.12, grown by 1.15 about the centre (56, 13).
    EXPECT_TRUE(ImageProbe::near(pixel(image, 45, 20), QColor(76, 76, 76, 102), 8))
        << pixel(image, 45, 20).name(QColor::HexArgb).toStdString();
    EXPECT_TRUE(ImageProbe::near(pixel(image, 80, 20), QColor(66, 66, 66, 99), 8)); // play untouched

    moveTo(QPointF(80, 13));
    EXPECT_EQ(view->hoveredButton(), QStringLiteral("play"));
    settle();
    image = render();
    // The play circle lightens from 0.1 to 0.2 and grows past its frame.
    EXPECT_TRUE(ImageProbe::near(pixel(image, 80, 20), QColor(113, 113, 113, 117), 8))
        << pixel(image, 80, 20).name(QColor::HexArgb).toStdString();
    EXPECT_GT(pixel(image, 80, 23.6).alpha(), pixel(render(), 60, 23.6).alpha() - 1);
    EXPECT_TRUE(ImageProbe::near(pixel(image, 45, 20), QColor(0, 0, 0, 82), 6));
}

TEST_F(PillFixture, HoverLooksFollowASpringNotAJump)
{
    start();
    enter(QPointF(56, 13));
    moveTo(QPointF(56, 13));
    EXPECT_TRUE(view->isAnimating());
    const int before = pixel(render(), 45, 20).alpha();
    test.advance(0.05);
    const int early = pixel(render(), 45, 20).alpha();
    test.advance(1.0);
    const int late = pixel(render(), 45, 20).alpha();
    EXPECT_LT(before, early + 1);
    EXPECT_LT(early, late);
    EXPECT_FALSE(view->isAnimating());
}

// Progress bar

TEST_F(PillFixture, ProgressBarIdleHoveredAndDragging)
{
    playSpotify(QStringLiteral("Song"), QStringLiteral("Band"), 200, 100);
    start();
    // Half played: the fill ends at 1 + 91.5.
    QImage image = render();
    const QColor filled = pixel(image, 40, 25);
    const QColor track = pixel(image, 150, 25);
    EXPECT_GT(filled.red(), track.red() + 40);
    EXPECT_GT(track.alpha(), pixel(image, 150, 22.5).alpha());
    // Idle is 1.5 pt thin: 0.9 pt off the middle is outside it.
    EXPECT_LT(pixel(image, 40, 26.2).red(), 60);
    EXPECT_TRUE(ImageProbe::near(pixel(image, 92.5, 27.2), pixel(image, 150, 27.2), 6));

    enter(QPointF(150, 25));
    moveTo(QPointF(150, 25));
    EXPECT_TRUE(view->isHoveringBar());
    EXPECT_FALSE(view->hoveredButton().has_value());
    settle();
    image = render();
    // 3 pt thick, brighter towards the end, and the knob on the end of the fill.
    EXPECT_GT(pixel(image, 40, 26.2).red(), 100);
    EXPECT_GT(pixel(image, 88, 25).red(), pixel(image, 5, 25).red());
    EXPECT_TRUE(ImageProbe::near(pixel(image, 92.5, 27.2), QColor(255, 255, 255), 10))
        << pixel(image, 92.5, 27.2).name(QColor::HexArgb).toStdString();

    // Dragging: the fill follows the pointer, not the service's position.
    press(QPointF(1 + 183 * 0.25, 25));
    EXPECT_TRUE(view->isSeeking());
    EXPECT_NEAR(view->seekFraction(), 0.25, 0.01);
    moveTo(QPointF(int(1 + 183 * 0.75), 25));
    settle();
    EXPECT_NEAR(view->seekFraction(), 0.75, 0.01);
    image = render();
    EXPECT_GT(pixel(image, 130, 25).red(), 150);
    host.spotify().position = 101;
    test.advance(1.0);
    settle();
    EXPECT_GT(pixel(render(), 130, 25).red(), 150);

    release(QPointF(int(1 + 183 * 0.75), 25));
    EXPECT_FALSE(view->isSeeking());
    ASSERT_EQ(host.commands.size(), 1);
    EXPECT_TRUE(host.commands.front().startsWith(QStringLiteral("Spotify: seek 14")))
        << host.commands.front().toStdString();
}

TEST_F(PillFixture, DragPastEitherEndStaysWithinTheBar)
{
    playSpotify(QStringLiteral("Song"), QStringLiteral("Band"), 200, 0);
    start();
    press(QPointF(60, 25));
    moveTo(QPointF(-30, 25));
    EXPECT_EQ(view->seekFraction(), 0);
    moveTo(QPointF(400, 25));
    EXPECT_EQ(view->seekFraction(), 1);
    release(QPointF(400, 25));
    ASSERT_EQ(host.commands.size(), 1);
    EXPECT_TRUE(host.commands.front().startsWith(QStringLiteral("Spotify: seek 200")))
        << host.commands.front().toStdString();
}

TEST_F(PillFixture, ShortFillShowsNoKnobEvenWhenHovered)
{
    playSpotify(QStringLiteral("Song"), QStringLiteral("Band"), 200, 2); // 1.83 pt of fill
    start();
    enter(QPointF(150, 25));
    moveTo(QPointF(150, 25));
    settle();
    const QImage image = render();
    EXPECT_LT(pixel(image, 2.8, 27.3).alpha(), 200);
    EXPECT_GT(pixel(image, 60, 26.2).alpha(), pixel(image, 60, 21.7).alpha()); // thick track
}

// Pointer

TEST_F(PillFixture, EachTargetSendsItsCommandOnce)
{
    playSpotify(QStringLiteral("Song"), QStringLiteral("Band"));
    start();
    enter(QPointF(5, 13));
    struct Case {
        QPointF at;
        const char* command;
    };
    for (const Case& c : {Case{{56, 13}, "Spotify: previous track"}, Case{{80, 13}, "Spotify: playpause"},
                          Case{{104, 13}, "Spotify: next track"},
                          // Up to 4 pt outside the frame still counts.
                          Case{{44 - 3, 13}, "Spotify: previous track"}, Case{{117, 13}, "Spotify: next track"}}) {
        host.commands.clear();
        click(c.at);
        EXPECT_EQ(host.commands, QStringList({QString::fromUtf8(c.command)})) << c.command << " at " << c.at.x();
        test.advance(1);
    }
    auto& workspace = test.workspace();
    workspace.opened.clear();
    host.commands.clear();
    click(QPointF(16, 13));
    EXPECT_EQ(workspace.opened, QList<QUrl>({QUrl(QStringLiteral("spotify://"))}));
    EXPECT_TRUE(host.commands.isEmpty());
}

TEST_F(PillFixture, ClicksOffTheTargetsDoNothing)
{
    playSpotify(QStringLiteral("Song"), QStringLiteral("Band"));
    start();
    enter(QPointF(5, 13));
    for (QPointF at : {QPointF(150, 13), QPointF(34, 13), QPointF(180, 13)}) {
        click(at);
        EXPECT_FALSE(view->hoveredButton().has_value()) << at.x();
    }
    // A right click on a button is not a command.
    moveTo(QPointF(80, 13));
    QTest::mouseClick(view.get(), Qt::RightButton, {}, QPoint(80, 13));
    EXPECT_TRUE(host.commands.isEmpty());
    EXPECT_TRUE(test.workspace().opened.isEmpty());
}

TEST_F(PillFixture, LongPressOffTheTargetsTogglesThePreviewAndSwallowsItsClick)
{
    playSpotify(QStringLiteral("Song"), QStringLiteral("Band"));
    start();
    int posted = 0;
    AppContext::current().notifications().addObserver(NotificationName::orvellaTogglePreview, view.get(),
                                                      [&](const QVariantMap&) { ++posted; });
    enter(QPointF(150, 13));
    moveTo(QPointF(150, 13));
    press(QPointF(150, 13));
    test.advance(0.39);
    EXPECT_EQ(posted, 0);
    test.advance(0.02);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(haptics->ticks, 1);
    EXPECT_TRUE(view->holdFired());
    // The release is the swallowed click: even over a button it sends nothing.
    moveTo(QPointF(154, 13));
    release(QPointF(154, 13));
    EXPECT_FALSE(view->holdFired());
    EXPECT_TRUE(host.commands.isEmpty());
    // The next click is a plain one again.
    click(QPointF(80, 13));
    EXPECT_EQ(host.commands, QStringList({QStringLiteral("Spotify: playpause")}));
}

TEST_F(PillFixture, ALongPressReleasedOffTheRowLeavesTheNextClickAPlainOne)
{
    playSpotify(QStringLiteral("Song"), QStringLiteral("Band"));
    start();
    enter(QPointF(150, 13));
    moveTo(QPointF(150, 13));
    press(QPointF(150, 13));
    test.advance(0.5);
    ASSERT_TRUE(view->holdFired());
    // Released on the progress bar: it is the long press's own click.
    moveTo(QPointF(150, 25));
    release(QPointF(150, 25));
    EXPECT_FALSE(view->holdFired());
    EXPECT_TRUE(host.commands.isEmpty());
    click(QPointF(80, 13));
    EXPECT_EQ(host.commands, QStringList({QStringLiteral("Spotify: playpause")}));
}

TEST_F(PillFixture, LongPressOnAButtonIsAPlainClickAndAMovedPressIsNoLongPress)
{
    playSpotify(QStringLiteral("Song"), QStringLiteral("Band"));
    start();
    int posted = 0;
    AppContext::current().notifications().addObserver(NotificationName::orvellaTogglePreview, view.get(),
                                                      [&](const QVariantMap&) { ++posted; });
    enter(QPointF(104, 13));
    moveTo(QPointF(104, 13));
    press(QPointF(104, 13));
    test.advance(0.5);
    release(QPointF(104, 13));
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(host.commands, QStringList({QStringLiteral("Spotify: next track")}));

    moveTo(QPointF(140, 13));
    press(QPointF(140, 13));
    moveTo(QPointF(152, 14));
    test.advance(0.5);
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(haptics->ticks, 0);
    release(QPointF(152, 14));
}

TEST_F(PillFixture, LeavingTheRowForTheBarClearsTheHoveredTarget)
{
    start();
    enter(QPointF(80, 13));
    moveTo(QPointF(80, 13));
    EXPECT_EQ(view->hoveredButton(), QStringLiteral("play"));
    moveTo(QPointF(80, 25));
    EXPECT_FALSE(view->hoveredButton().has_value());
    EXPECT_TRUE(view->isHoveringBar());
    leave();
    EXPECT_FALSE(view->isHoveringBar());
    EXPECT_FALSE(view->isHovering());
}

TEST_F(PillFixture, FramesAreReportedInRowCoordinates)
{
    start();
    const BtnFrames::Value frames = view->btnFrames();
    EXPECT_EQ(frames.keys(), QStringList({"art", "next", "play", "prev"}));
    EXPECT_EQ(frames.value("art"), QRectF(8, 3, 14, 14));
    EXPECT_EQ(frames.value("play"), QRectF(68, 0, 22, 20));
}

// Track changes

TEST_F(PillFixture, NewTrackCrossfadesTheArtAndNewArtworkForTheSameTrackUpdatesInPlace)
{
    playSpotify(QStringLiteral("One"), QStringLiteral("Band"));
    start();
    view->setArtworkOverride(solidImage(Qt::red));
    EXPECT_EQ(AnimationDriver::shared().runningAnimations(), 0); // same track: in place
    EXPECT_TRUE(ImageProbe::near(pixel(render(), 16, 13), QColor(255, 0, 0), 4));

    playSpotify(QStringLiteral("Two"), QStringLiteral("Band"));
    host.postState(App::spotify);
    TestContext::flushMainQueue();
    ASSERT_EQ(service->title(), QStringLiteral("Two"));
    EXPECT_EQ(AnimationDriver::shared().runningAnimations(), 1);
    // The new track's artwork arrives during the fade and lands on the incoming art.
    view->setArtworkOverride(solidImage(Qt::blue));
    test.advance(0.15);
    const QColor midway = pixel(render(), 16, 13);
    EXPECT_GT(midway.red(), 30);
    EXPECT_GT(midway.blue(), 30);
    test.advance(0.2);
    EXPECT_TRUE(ImageProbe::near(pixel(render(), 16, 13), QColor(0, 0, 255), 4));
}

TEST_F(PillFixture, PlayGlyphIsReplacedWhenPlaybackStarts)
{
    playSpotify(QStringLiteral("Song"), QStringLiteral("Band"), 200, 10, QStringLiteral("paused"));
    start();
    ASSERT_FALSE(service->isPlaying());
    const QImage paused = render();
    host.spotify().state = QStringLiteral("playing");
    host.postState(App::spotify);
    TestContext::flushMainQueue();
    ASSERT_TRUE(service->isPlaying());
    EXPECT_TRUE(view->isAnimating());
    settle();
    const QImage playing = render();
    // The triangle's tip becomes the gap between the pause bars.
    EXPECT_GT(ImageProbe::meanDifference(paused.copy(136, 16, 40, 20), playing.copy(136, 16, 40, 20)), 3);
}

// Bad input

TEST_F(PillFixture, HostileTitlesStayPlainAndInsideTheTitleArea)
{
    const QString lines = QStringLiteral("Line one\nLine two\r\nthree\u2028four");
    const QString markup = QStringLiteral("<b>Bold</b> &amp; <i>co</i>");
    const QString rtl = QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD");
    const QString longTitle = QString(500, QLatin1Char('W'));
    for (const QString& title : {lines, markup, rtl, longTitle}) {
        playSpotify(title, QStringLiteral("A & B"));
        if (!service)
            start();
        host.postState(App::spotify);
        TestContext::flushMainQueue();
        settle();
        ASSERT_EQ(service->title(), title);
        EXPECT_EQ(view->marquee()->text(), title + QStringLiteral(" \u2014 A & B"));
        EXPECT_FALSE(MarqueeText::singleLine(title).contains(QLatin1Char('\n')));
        const QImage image = render();
        // Nothing of the text leaks out of the 14 pt title band or past its end.
        EXPECT_EQ(brightPixels(image, QRectF(117, 0, 59, 5.5), 200), 0);
        EXPECT_EQ(brightPixels(image, QRectF(176.5, 0, 8, 28), 200), 0);
        EXPECT_GT(brightPixels(image, QRectF(117, 6, 59, 14), 120), 10);
    }
}

TEST_F(PillFixture, ArtworkOfAnySizeOrNoneNeverLeavesAnEmptySquare)
{
    start();
    for (const QImage& art : {solidImage(Qt::yellow, QSize(1, 400)), solidImage(Qt::yellow, QSize(3000, 2)),
                              solidImage(Qt::yellow, QSize(1, 1)), QImage()}) {
        view->setArtworkOverride(art);
        settle();
        const QColor centre = pixel(render(), 16, 17.5);
        if (art.isNull())
            EXPECT_TRUE(ImageProbe::near(centre, QColor(42, 42, 42, 92), 6)); // placeholder
        else
            EXPECT_TRUE(ImageProbe::near(centre, QColor(255, 255, 0), 4)) << art.width() << "x" << art.height();
    }
}

// Idle cost

TEST_F(PillFixture, IdlePillSchedulesNoRepaintAndRunsNoTimer)
{
    start();
    // Away from the pointer, which the offscreen screen keeps at its origin.
    view->move(600, 400);
    view->show();
    int paints = 0;
    struct Counter : QObject {
        int* paints;
        explicit Counter(int* p)
            : paints(p)
        {}
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) {
                ++*paints;
                ADD_FAILURE() << "repainted: " << o->metaObject()->className();
            }
            return false;
        }
    } counter(&paints);
    test.advance(0.1);
    EXPECT_FALSE(view->isHovering());
    view->installEventFilter(&counter);
    view->marquee()->installEventFilter(&counter);
    view->visualizer()->installEventFilter(&counter);
    test.advance(5.0);
    EXPECT_EQ(paints, 0);
    EXPECT_FALSE(AnimationDriver::shared().isRunning());
    EXPECT_FALSE(view->isAnimating());
    EXPECT_FALSE(view->visualizer()->isAnimating());
    view->hide();
}

// Visibility switches

TEST_F(PillFixture, SwitchesRemoveElementsAndTheirTargets)
{
    playSpotify(QStringLiteral("Song"), QStringLiteral("Band"));
    start();
    enter(QPointF(5, 13));
    moveTo(QPointF(56, 13));
    ASSERT_EQ(view->hoveredButton(), QStringLiteral("prev"));

    PillVisibilityManager& visibility = PillVisibilityManager::shared();
    visibility.setShowPrevButton(false);
    // Hidden under the pointer: the target goes with it.
    EXPECT_FALSE(view->hoveredButton().has_value());
    EXPECT_FALSE(view->btnFrames().contains(QStringLiteral("prev")));
    view->resize(int(visibility.preferredPillWidth()), 28);
    EXPECT_EQ(view->currentLayout().play.x(), 45);
    for (double x = 30; x < 120; x += 2) {
        moveTo(QPointF(x, 13));
        EXPECT_NE(view->hoveredButton(), QStringLiteral("prev"));
    }
    click(QPointF(56, 13));
    EXPECT_EQ(host.commands, QStringList({QStringLiteral("Spotify: playpause")}));

    visibility.setShowTitle(false);
    visibility.setShowVisualizer(false);
    visibility.setShowAlbumArt(false);
    visibility.setShowNextButton(false);
    view->resize(int(visibility.preferredPillWidth()), 28);
    EXPECT_EQ(view->width(), 40);
    EXPECT_EQ(view->btnFrames().keys(), QStringList({"play"}));
    EXPECT_FALSE(view->marquee()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->visualizer()->isVisibleTo(view.get()));
    EXPECT_EQ(view->currentLayout().play, QRectF(9, 3, 22, 20));
    EXPECT_EQ(view->sizeHint(), QSize(40, 28));
}

TEST_F(PillFixture, AMeterHiddenByTheSwitchKeepsNoTimerWhilePlaying)
{
    playSpotify(QStringLiteral("Song"), QStringLiteral("Band"));
    start();
    ASSERT_TRUE(view->visualizer()->isAnimating());

    PillVisibilityManager& visibility = PillVisibilityManager::shared();
    visibility.setShowVisualizer(false);
    EXPECT_FALSE(view->visualizer()->isAnimating());
    int frames = 0;
    struct Paints : QObject {
        int* count;
        explicit Paints(int* c)
            : count(c)
        {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint || event->type() == QEvent::UpdateRequest)
                ++*count;
            return false;
        }
    } counter(&frames);
    view->visualizer()->installEventFilter(&counter);
    test.advance(2.0);
    EXPECT_EQ(frames, 0);

    visibility.setShowVisualizer(true);
    EXPECT_TRUE(view->visualizer()->isAnimating());
}

TEST_F(PillFixture, VisualizerSitsInItsSlot)
{
    start();
    EXPECT_EQ(view->visualizer()->parentWidget(), view.get());
    EXPECT_EQ(view->visualizer()->geometry(), QRect(27, 8, 14, 11));
    // Still bars while nothing plays: four short bars on the slot's floor.
    const QImage image = render();
    EXPECT_GT(ImageProbe::at(image, QPointF(28, 18)).red(), 150);
    EXPECT_LT(ImageProbe::at(image, QPointF(28, 14)).red(), 60);
}

// Repaint cost

namespace {

// The paint events a widget receives, with their areas.
struct PaintLog : QObject {
    std::vector<QRegion> regions;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
    int covering(const QRect& area) const
    {
        return int(std::count_if(regions.begin(), regions.end(), [&](const QRegion& r) { return within(area, r); }));
    }
    // QRegion::contains() answers whether they overlap.
    static bool within(const QRegion& inner, const QRegion& outer) { return (inner - outer).isEmpty(); }
};

} // namespace

struct PillRepaints : PillFixture {
    PaintLog pill;
    PaintLog meter;

    void startShown(std::int64_t fps, bool visualizer)
    {
        PowerModeManager::shared().updateSettings(PowerMode::normal,
                                                  [fps](PowerModeSettings& s) { s.visualizerFPS = fps; });
        PillVisibilityManager::shared().setShowVisualizer(visualizer);
        playSpotify(QStringLiteral("Song"), QStringLiteral("Band"), 240, 100);
        start();
        // Away from the pointer, which the offscreen screen keeps at its origin.
        view->move(600, 400);
        view->show();
        // Past the first glide and the start of everything.
        test.advance(2.05);
        view->installEventFilter(&pill);
        view->visualizer()->installEventFilter(&meter);
    }
    void tearDownShown() { view->hide(); }
};

TEST_F(PillRepaints, ALongTrackRepaintsThePillAtMostTwiceASecond)
{
    startShown(30, false);
    ASSERT_GT(view->service()->duration(), 200);
    const std::int64_t woken = AnimationDriver::shared().wakeUps();
    test.advance(1.0);
    EXPECT_LE(pill.regions.size(), 2u);
    // The glide wakes the frame clock only for a pixel's step and its end,
    // not on every frame of its 0.85 s.
    EXPECT_LE(AnimationDriver::shared().wakeUps() - woken, 4);
    // What it repaints is the bar, never the whole pill.
    EXPECT_EQ(pill.covering(view->rect()), 0);
    for (const QRegion& region : pill.regions)
        EXPECT_TRUE(PaintLog::within(region, view->currentLayout().progressBar.toAlignedRect()))
            << region.boundingRect().y() << " " << region.boundingRect().height();
    // Yet the fill moves: over a few seconds it is drawn again.
    test.advance(4.0);
    EXPECT_GE(pill.regions.size(), 2u);
    tearDownShown();
}

TEST_F(PillRepaints, TheMeterAt30FpsRepaintsItsRectOnlyAndAtItsRate)
{
    startShown(30, true);
    ASSERT_TRUE(view->visualizer()->isAnimating());
    test.advance(1.0);
    EXPECT_LE(meter.regions.size(), 30u);
    EXPECT_GE(meter.regions.size(), 25u);
    EXPECT_EQ(pill.covering(view->rect()), 0);
    // The pill under the meter is repainted only where the meter is, and
    // where the bar is.
    const QRect slot = view->visualizer()->geometry();
    const QRect bar = view->currentLayout().progressBar.toAlignedRect();
    for (const QRegion& region : pill.regions)
        EXPECT_TRUE(PaintLog::within(region, QRegion(slot) + bar));
    tearDownShown();
}

TEST_F(PillRepaints, StillBarsAndAStoppedPlayerDrawNothing)
{
    startShown(30, true);
    view->service()->togglePlayPause();
    // The bars settle, then nothing moves.
    test.advance(2.5);
    pill.regions.clear();
    meter.regions.clear();
    test.advance(3.0);
    EXPECT_TRUE(pill.regions.empty());
    EXPECT_TRUE(meter.regions.empty());
    EXPECT_FALSE(AnimationDriver::shared().isRunning());
    tearDownShown();
}

TEST_F(PillRepaints, ARegionRepaintMatchesAWholeRepaint)
{
    ThemeManager::shared().setMode(OrvellaTheme::tide);
    playSpotify(QStringLiteral("Song"), QStringLiteral("Band"), 240, 100);
    start();
    enter(QPointF(80, 13));
    moveTo(QPointF(80, 13));
    test.advance(0.1);
    // Each area a look asks for, painted alone over a cleared image, gives
    // the pixels of the whole picture there.
    const QImage whole = render();
    const MenuBarPlayerView::Layout layout = view->currentLayout();
    for (const QRect& area : {layout.progressBar.toAlignedRect(), view->visualizer()->geometry(),
                              layout.play.toAlignedRect().adjusted(-8, -8, 8, 8), layout.art->toAlignedRect()}) {
        QImage part(whole.size(), QImage::Format_ARGB32_Premultiplied);
        part.setDevicePixelRatio(2);
        part.fill(Qt::transparent);
        view->render(&part, area.topLeft(), QRegion(area), QWidget::DrawChildren);
        const QRect pixels(area.topLeft() * 2, area.size() * 2);
        EXPECT_EQ(ImageProbe::meanDifference(whole.copy(pixels), part.copy(pixels)), 0)
            << area.x() << "," << area.y() << " " << area.width() << "x" << area.height();
    }
}
