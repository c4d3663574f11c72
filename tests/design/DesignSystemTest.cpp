#include "design/AnimationDriver.h"
#include "design/OrvellaAppIcon.h"
#include "design/OrvellaColor.h"
#include "design/OrvellaPrimaryButton.h"
#include "design/OrvellaWindowBackground.h"
#include "design/SoftShadowEffect.h"
#include "design/SystemSymbol.h"
#include "design/WindowBackdrop.h"
#include "support/ImageProbe.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QEnterEvent>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

bool nearF(const QColor& color, double r, double g, double b, double a)
{
    const double tolerance = 1.0 / 255;
    return std::abs(color.redF() - r) <= tolerance && std::abs(color.greenF() - g) <= tolerance
        && std::abs(color.blueF() - b) <= tolerance && std::abs(color.alphaF() - a) <= tolerance;
}

// A plain parent with room around the child, so that what draws outside the
// child (shadows, glows) lands on the parent.
struct Stage {
    QWidget parent;
    explicit Stage(QWidget* child, QRect geometry, QSize size)
    {
        parent.resize(size);
        child->setParent(&parent);
        child->setGeometry(geometry);
        parent.show();
    }
};

} // namespace

TEST(OrvellaColors, PaletteValues)
{
    struct Case {
        const char* name;
        const QColor& color;
        double r, g, b, a;
    };
    const Case cases[] = {
        {"windowBase", OrvellaColor::windowBase(), 0.058, 0.066, 0.066, 1},
        {"brand", OrvellaColor::brand(), 0.2, 0.84, 0.5, 1},
        {"brandDeep", OrvellaColor::brandDeep(), 0.13, 0.62, 0.36, 1},
        {"textPrimary", OrvellaColor::textPrimary(), 1, 1, 1, 1},
        {"textSecondary", OrvellaColor::textSecondary(), 1, 1, 1, 0.6},
        {"textMuted", OrvellaColor::textMuted(), 1, 1, 1, 0.4},
        {"surface", OrvellaColor::surface(), 1, 1, 1, 0.04},
        {"surfaceHover", OrvellaColor::surfaceHover(), 1, 1, 1, 0.07},
        {"nsWindowBase", OrvellaColor::nsWindowBase(), 0.058, 0.066, 0.066, 1},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(nearF(c.color, c.r, c.g, c.b, c.a)) << c.name << " " << c.color.name(QColor::HexArgb).toStdString();
    EXPECT_EQ(OrvellaColor::windowBase(), OrvellaColor::nsWindowBase());
    // Made once: every read is the same object.
    EXPECT_EQ(&OrvellaColor::brand(), &OrvellaColor::brand());
}

TEST(OrvellaWindowBackgroundView, OpaqueBaseWithAGreenGlowFromTheTopCentre)
{
    OrvellaWindowBackground background;
    background.resize(480, 540);
    EXPECT_TRUE(background.testAttribute(Qt::WA_TransparentForMouseEvents));
    const QImage image = ImageProbe::render(background);
    const QColor base = OrvellaColor::windowBase();

    const QColor top = ImageProbe::at(image, QPointF(240, 1));
    const QColor middle = ImageProbe::at(image, QPointF(240, 200));
    EXPECT_EQ(top.alpha(), 255);
    // brand at 0.1 over the base: about 2.5 levels more red, 19 more green.
    EXPECT_NEAR(top.green() - base.green(), 0.1 * (OrvellaColor::brand().green() - base.green()), 3);
    EXPECT_GT(top.green(), middle.green());
    EXPECT_GT(middle.green(), base.green() + 3);
    // Beyond the end radius and in the far corners: the base alone.
    for (QPointF at : {QPointF(240, 385), QPointF(2, 538), QPointF(478, 538), QPointF(2, 370)})
        EXPECT_TRUE(ImageProbe::near(ImageProbe::at(image, at), base, 1)) << at.x() << "," << at.y();
}

class PrimaryButtonTest : public ::testing::Test {
protected:
    TestContext test;

    std::unique_ptr<OrvellaPrimaryButton> button(std::optional<QString> label, bool progress,
                                                 OrvellaPrimaryButton::Tone tone, std::function<void()> action = {})
    {
        auto made = std::make_unique<OrvellaPrimaryButton>(std::move(label), progress, tone, std::move(action));
        made->resize(300, 46);
        return made;
    }

    void enter(QWidget& widget)
    {
        QEnterEvent event(QPointF(10, 10), widget.mapToGlobal(QPointF(10, 10)), widget.mapToGlobal(QPointF(10, 10)));
        QCoreApplication::sendEvent(&widget, &event);
    }
    void leave(QWidget& widget)
    {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(&widget, &event);
    }
};

TEST_F(PrimaryButtonTest, TonesFillBorderAndShadow)
{
    using Tone = OrvellaPrimaryButton::Tone;
    struct Case {
        const char* name;
        Tone tone;
        QColor fillTop; // at 2 pt from the top edge, away from the caption
        QColor fillBottom; // at 2 pt from the bottom edge
        bool border;
        QColor shadow;
    };
    auto white = [](double a) { return QColor(255, 255, 255, int(std::lround(a * 255))); };
    QColor brandShadow = OrvellaColor::brand();
    brandShadow.setAlphaF(0.35f);
    const Case cases[] = {
        {"brand", Tone::brand, OrvellaColor::brand(), OrvellaColor::brandDeep(), true, brandShadow},
        {"muted", Tone::muted, white(0.04), white(0.04), false, Qt::transparent},
        {"glass", Tone::glass, white(0.07), white(0.07), false, QColor(0, 0, 0, 46)},
    };
    for (const Case& c : cases) {
        auto made = button(std::nullopt, false, c.tone);
        EXPECT_EQ(made->height(), 46) << c.name;
        EXPECT_TRUE(ImageProbe::near(made->shadowColor(), c.shadow, 1)) << c.name;
        // On a parent with room below, where the shadow lands.
        Stage stage(made.release(), QRect(40, 20, 300, 46), QSize(380, 120));
        const QImage scene = ImageProbe::render(stage.parent);
        const QPointF origin(40, 20);
        const QColor top = ImageProbe::at(scene, origin + QPointF(150, 2));
        const QColor bottom = ImageProbe::at(scene, origin + QPointF(150, 44));
        if (c.fillTop.alpha() == 255) {
            EXPECT_TRUE(ImageProbe::near(top, c.fillTop, 12)) << c.name;
            EXPECT_TRUE(ImageProbe::near(bottom, c.fillBottom, 12)) << c.name;
        } else {
            // Translucent fills: their opacity tells them apart.
            EXPECT_NEAR(top.alpha(), c.fillTop.alpha(), 3) << c.name;
            EXPECT_NEAR(bottom.alpha(), c.fillBottom.alpha(), 4) << c.name;
        }
        // The inner border is the outermost device pixel row.
        const QColor edge = ImageProbe::at(scene, origin + QPointF(150, 0));
        const QColor inside = ImageProbe::at(scene, origin + QPointF(150, 1.5));
        EXPECT_EQ(edge.red() > inside.red() + 8, c.border) << c.name;

        const QColor below = ImageProbe::at(scene, origin + QPointF(150, 46 + 4));
        if (c.tone == Tone::brand) {
            EXPECT_GT(below.alpha(), 20);
            EXPECT_GT(below.green(), below.red() + 40) << "a green shadow";
        } else if (c.tone == Tone::muted) {
            EXPECT_EQ(below.alpha(), 0) << "no shadow";
        }
    }
}

TEST_F(PrimaryButtonTest, SpinnerReplacesTheCaptionAndNoLabelLeavesAnEmptyBar)
{
    using Tone = OrvellaPrimaryButton::Tone;
    // Each on its own parent, rendered there.
    auto look = [this](std::optional<QString> label, bool progress) {
        Stage stage(button(std::move(label), progress, Tone::brand).release(), QRect(0, 0, 300, 46), QSize(300, 46));
        return ImageProbe::render(stage.parent);
    };
    const QImage withCaption = look(QStringLiteral("Get Started"), false);
    const QImage bare = look(std::nullopt, false);
    EXPECT_GT(ImageProbe::meanDifference(withCaption, bare), 0.2);
    // No caption: the middle of the bar is the fill, as at its left.
    EXPECT_TRUE(ImageProbe::near(ImageProbe::at(bare, QPointF(150, 23)), ImageProbe::at(bare, QPointF(30, 23)), 3));

    const QImage a = look(QStringLiteral("Get Started"), true);
    const QImage b = look(std::nullopt, true);
    EXPECT_LT(ImageProbe::meanDifference(a, b), 0.01) << "the caption is not shown beside the spinner";
    EXPECT_GT(ImageProbe::meanDifference(a, bare), 0.05) << "the spinner draws";
    // Small and centred: it differs from the bare bar only near the middle.
    QRect drawn;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (!ImageProbe::near(b.pixelColor(x, y), bare.pixelColor(x, y), 24))
                drawn |= QRect(x, y, 1, 1);
    EXPECT_LE(drawn.width() / 2.0, 14.0);
    EXPECT_GE(drawn.width() / 2.0, 9.0);
    EXPECT_NEAR(drawn.center().x() / 2.0, 150, 1);
    EXPECT_NEAR(drawn.center().y() / 2.0, 23, 1);

    // It turns while shown, and stops when hidden.
    Stage stage(button(std::nullopt, true, Tone::brand).release(), QRect(0, 0, 300, 46), QSize(300, 46));
    const QImage before = ImageProbe::render(stage.parent);
    EXPECT_TRUE(AnimationDriver::shared().isRunning());
    test.advance(0.25);
    EXPECT_GT(ImageProbe::meanDifference(ImageProbe::render(stage.parent), before), 0.01);
    stage.parent.hide();
    EXPECT_FALSE(AnimationDriver::shared().isRunning());
}

TEST_F(PrimaryButtonTest, HoverGrowsTheShadowAndScaleOverASixthOfASecond)
{
    auto made = button(QStringLiteral("Continue"), false, OrvellaPrimaryButton::Tone::glass);
    auto* effect = static_cast<SoftShadowEffect*>(made->graphicsEffect());
    EXPECT_EQ(made->shadowRadius(), 12);
    EXPECT_EQ(made->shadowOffset(), QPointF(0, 4));
    EXPECT_EQ(made->scale(), 1.0);

    enter(*made);
    EXPECT_TRUE(made->isHovered());
    test.advance(0.05);
    EXPECT_GT(made->shadowRadius(), 12);
    EXPECT_LT(made->shadowRadius(), 18);
    test.advance(0.12);
    EXPECT_DOUBLE_EQ(made->shadowRadius(), 18);
    EXPECT_EQ(made->shadowOffset(), QPointF(0, 6));
    EXPECT_DOUBLE_EQ(made->scale(), 1.005);
    EXPECT_DOUBLE_EQ(effect->shadowRadius(), 18);
    EXPECT_EQ(effect->shadowOffset(), QPointF(0, 6));

    leave(*made);
    test.advance(0.17);
    EXPECT_FALSE(made->isHovered());
    EXPECT_DOUBLE_EQ(effect->shadowRadius(), 12);
    EXPECT_DOUBLE_EQ(made->scale(), 1.0);
    EXPECT_FALSE(AnimationDriver::shared().isRunning());

    // The muted tone keeps a clear shadow even while hovered.
    auto muted = button(QStringLiteral("Later"), false, OrvellaPrimaryButton::Tone::muted);
    enter(*muted);
    test.advance(0.2);
    EXPECT_EQ(static_cast<SoftShadowEffect*>(muted->graphicsEffect())->shadowColor().alpha(), 0);
}

TEST_F(PrimaryButtonTest, ClickRunsTheActionAndTheBarTakesTheOfferedWidth)
{
    int clicks = 0;
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* made = new OrvellaPrimaryButton(QStringLiteral("Continue"), [&clicks] { ++clicks; });
    EXPECT_EQ(made->tone(), OrvellaPrimaryButton::Tone::brand);
    EXPECT_FALSE(made->showProgress());
    layout->addWidget(made);
    layout->addStretch(1);
    column.resize(360, 200);
    column.show();
    EXPECT_EQ(made->size(), QSize(360, 46));
    QTest::mouseClick(made, Qt::LeftButton, {}, QPoint(180, 23));
    EXPECT_EQ(clicks, 1);
}

class AppIconTest : public ::testing::Test {
protected:
    TestContext test;
    void TearDown() override { QApplication::setWindowIcon(QIcon()); }
};

TEST_F(AppIconTest, WithoutAnIconDrawsTheWaveformTileWithAGlowAround)
{
    QApplication::setWindowIcon(QIcon());
    EXPECT_EQ(OrvellaAppIcon().size(), QSize(96, 96));
    EXPECT_EQ(OrvellaAppIcon(40).size(), QSize(40, 40));

    auto* icon = new OrvellaAppIcon;
    Stage stage(icon, QRect(60, 60, 96, 96), QSize(216, 216));
    const QImage image = ImageProbe::render(stage.parent);
    // The middle bar of the waveform, in brand green.
    EXPECT_TRUE(ImageProbe::near(ImageProbe::at(image, QPointF(108, 108)), OrvellaColor::brand(), 16));
    // Beside the symbol the tile shows (surface over the glow behind it).
    const QColor tile = ImageProbe::at(image, QPointF(60 + 10, 108));
    EXPECT_GT(tile.alpha(), 20);
    // The glow reaches outside the square, and fades out further away.
    const QColor glow = ImageProbe::at(image, QPointF(60 - 8, 108));
    EXPECT_GT(glow.alpha(), 5);
    EXPECT_GT(glow.green(), glow.red() + 40);
    EXPECT_LT(ImageProbe::at(image, QPointF(1, 1)).alpha(), glow.alpha());
}

TEST_F(AppIconTest, TheApplicationIconFillsTheSquare)
{
    QPixmap red(64, 32);
    red.fill(Qt::red);
    QApplication::setWindowIcon(QIcon(red));
    Stage stage(new OrvellaAppIcon(80), QRect(0, 0, 80, 80), QSize(80, 80));
    const QImage image = ImageProbe::render(stage.parent);
    EXPECT_TRUE(ImageProbe::near(ImageProbe::at(image, QPointF(40, 40)), Qt::red, 8));
    // Fitted keeping its 2:1 shape: nothing of it near the top edge.
    EXPECT_FALSE(ImageProbe::near(ImageProbe::at(image, QPointF(40, 4)), Qt::red, 60));
}

TEST(WindowBackdrop, TheHostingViewBecomesTheContentAndTheWindowKeepsItsLook)
{
    QWidget window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, OrvellaColor::nsWindowBase());
    window.setPalette(palette);
    window.resize(300, 200);
    const Qt::WindowFlags flags = window.windowFlags();

    QPointer<QWidget> first = new QWidget;
    installLiquidGlassBackdrop(window, first);
    window.show();
    EXPECT_EQ(windowContentView(window), first.data());
    EXPECT_EQ(first->parentWidget(), &window);
    EXPECT_EQ(first->geometry(), window.rect());
    EXPECT_EQ(window.windowFlags(), flags);
    EXPECT_EQ(window.palette().color(QPalette::Window), OrvellaColor::nsWindowBase());

    // A second content view replaces the first, which goes.
    auto* second = new QWidget;
    installLiquidGlassBackdrop(window, second);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(windowContentView(window), second);
    EXPECT_EQ(second->geometry(), window.rect());
}

TEST(SystemSymbols, WindowGlyphsExistCentred)
{
    for (const char* name : {"waveform", "bolt.slash.fill"}) {
        const QString symbol = QString::fromLatin1(name);
        ASSERT_TRUE(SystemSymbol::exists(symbol)) << name;
        const QRectF box = SystemSymbol::path(symbol, 20, QFont::DemiBold).boundingRect();
        EXPECT_NEAR(box.center().x(), 0, 0.01) << name;
        EXPECT_NEAR(box.center().y(), 0, 0.01) << name;
        EXPECT_GT(box.height(), 10) << name;
        EXPECT_LT(box.height(), 22) << name;
    }
    // The waveform is a row of bars, wider than tall; the slashed bolt is taller than wide.
    const QRectF wave = SystemSymbol::path(QStringLiteral("waveform"), 20).boundingRect();
    EXPECT_GT(wave.width(), wave.height());
    const QRectF bolt = SystemSymbol::path(QStringLiteral("bolt.slash.fill"), 20).boundingRect();
    EXPECT_GT(bolt.height(), bolt.width() * 0.9);
}
