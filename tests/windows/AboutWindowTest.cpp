#include "platform/BuildInfo.h"
#include "platform/Workspace.h"
#include "support/TestContext.h"
#include "windows/AboutView.h"
#include "windows/AboutWindowController.h"
#include "windows/LinkChip.h"

#include <QCoreApplication>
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
    using Keys = ApplicationVersion;
    const struct {
        QVariantMap info;
        const char* expected;
    } cases[] = {
        {{}, "Version 1.0 (1)"},
        {{{Keys::kVersionKey, 2.5}, {Keys::kBuildKey, 7}}, "Version 1.0 (1)"},
        {{{Keys::kVersionKey, QStringLiteral("2.4.1")}, {Keys::kBuildKey, QStringLiteral("318")}},
         "Version 2.4.1 (318)"},
        {{{Keys::kVersionKey, QStringLiteral("%2")}}, "Version %2 (1)"},
    };
    for (const auto& c : cases) {
        AboutView view(c.info);
        EXPECT_EQ(view.versionText(), QString::fromUtf8(c.expected));
    }
}

// main puts the build's version and build number on the application; every
// window reads them from there.
TEST_F(AboutWindow, ReadsTheVersionAndBuildTheApplicationCarries)
{
    const QString oldVersion = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(BuildInfo::version());
    qApp->setProperty(ApplicationVersion::kBuildNumberProperty, BuildInfo::buildNumber());
    EXPECT_EQ(AboutView().versionText(),
              QStringLiteral("Version %1 (%2)").arg(BuildInfo::version(), BuildInfo::buildNumber()));

    qApp->setProperty(ApplicationVersion::kBuildNumberProperty, 318); // not a text
    EXPECT_EQ(ApplicationVersion::current().build, QStringLiteral("1"));
    qApp->setProperty(ApplicationVersion::kBuildNumberProperty, QVariant());
    QCoreApplication::setApplicationVersion(QString());
    EXPECT_EQ(ApplicationVersion::current().displayText(), QStringLiteral("Version 1.0 (1)"));
    QCoreApplication::setApplicationVersion(oldVersion);
}

TEST_F(AboutWindow, LinkChipsOpenTheSiteAndANewSupportMail)
{
    AboutView view({}, {QStringLiteral("https://example.org/orvella"), QStringLiteral("mailto:help@example.org")});
    ASSERT_NE(view.websiteChip(), nullptr);
    ASSERT_NE(view.supportChip(), nullptr);
    view.websiteChip()->click();
    view.supportChip()->click();
    EXPECT_EQ(test.workspace().opened,
              (QList<QUrl>{QUrl(QStringLiteral("https://example.org/orvella")),
                           QUrl(QStringLiteral("mailto:help@example.org"))}));
}

// An address the build does not set, or one of the wrong kind, shows no chip
// rather than a link that goes nowhere.
TEST_F(AboutWindow, ChipsShowOnlyForAddressesTheBuildSets)
{
    const struct {
        const char* website;
        const char* support;
        bool websiteChip;
        bool supportChip;
    } cases[] = {
        {"", "", false, false},
        {"https://example.org", "", true, false},
        {"", "mailto:help@example.org", false, true},
        {"ftp://example.org", "https://example.org/help", false, false},
        {"https://", "mailto:", false, false},
        {"example.org", "help@example.org", false, false},
    };
    for (const auto& c : cases) {
        AboutView view({}, {QString::fromUtf8(c.website), QString::fromUtf8(c.support)});
        EXPECT_EQ(view.websiteChip() != nullptr, c.websiteChip) << c.website;
        EXPECT_EQ(view.supportChip() != nullptr, c.supportChip) << c.support;
    }
    // This build sets none of them.
    EXPECT_TRUE(BuildInfo::webAddress().isEmpty());
    EXPECT_TRUE(BuildInfo::supportAddress().isEmpty());
    AboutView built;
    EXPECT_EQ(built.websiteChip(), nullptr);
    EXPECT_EQ(built.supportChip(), nullptr);
    EXPECT_TRUE(built.findChildren<LinkChip*>().isEmpty());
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
