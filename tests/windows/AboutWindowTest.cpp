#include "platform/Workspace.h"
#include "support/TestContext.h"
#include "windows/AboutView.h"
#include "windows/AboutWindowController.h"
#include "windows/LinkChip.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct AboutWindow : ::testing::Test {
    TestContext test;
};

TEST_F(AboutWindow, IsBuiltOnceAndKeptAcrossClosing)
{
    AboutWindowController& about = AboutWindowController::shared();
    EXPECT_EQ(about.window(), nullptr);
    about.show();
    QWidget* window = about.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("About Orvella"));
    EXPECT_EQ(window->size(), QSize(340, 380));
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "not resizable";
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);

    window->move(window->pos() + QPoint(37, 11));
    const QPoint moved = window->pos();
    window->close();
    about.show();
    EXPECT_EQ(about.window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->pos(), moved) << "a later show does not re-centre";
}

TEST_F(AboutWindow, VersionCapsuleFallsBackForMissingOrNonTextValues)
{
    const struct {
        QVariantMap info;
        const char* expected;
    } cases[] = {
        {{}, "Version 1.0 (1)"},
        {{{AboutView::kVersionKey, 2.5}, {AboutView::kBuildKey, 7}}, "Version 1.0 (1)"},
        {{{AboutView::kVersionKey, QStringLiteral("2.4.1")}, {AboutView::kBuildKey, QStringLiteral("318")}},
         "Version 2.4.1 (318)"},
        {{{AboutView::kVersionKey, QStringLiteral("%2")}}, "Version %2 (1)"},
    };
    for (const auto& c : cases) {
        AboutView view(c.info);
        EXPECT_EQ(view.versionText(), QString::fromUtf8(c.expected));
    }
}

TEST_F(AboutWindow, LinkChipsOpenTheSiteAndANewSupportMail)
{
    AboutView view;
    ASSERT_TRUE(view.websiteURL().isValid());
    EXPECT_EQ(view.websiteURL().scheme(), QStringLiteral("https"));
    EXPECT_EQ(view.supportURL().scheme(), QStringLiteral("mailto"));

    view.websiteChip()->click();
    view.supportChip()->click();
    ASSERT_EQ(test.workspace().opened.size(), 2);
    EXPECT_EQ(test.workspace().opened[0], view.websiteURL());
    EXPECT_EQ(test.workspace().opened[1], view.supportURL());
}

TEST_F(AboutWindow, ChipHoverEasesInAndOut)
{
    LinkChip chip(QStringLiteral("Website"), QStringLiteral("arrow.up.right"), [] {});
    chip.setHovered(true);
    test.advance(LinkChip::kHoverSeconds / 2);
    EXPECT_GT(chip.hoverProgress(), 0.0);
    EXPECT_LT(chip.hoverProgress(), 1.0);
    test.advance(LinkChip::kHoverSeconds);
    EXPECT_DOUBLE_EQ(chip.hoverProgress(), 1.0);
    chip.setHovered(false);
    test.advance(LinkChip::kHoverSeconds + 0.05);
    EXPECT_DOUBLE_EQ(chip.hoverProgress(), 0.0);
}

} // namespace
