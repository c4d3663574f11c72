#include "audio/AudioBridge.h"
#include "library/AnalyticsManager.h"
#include "online/SpotifyAuthManager.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"
#include "support/WaitFor.h"
#include "windows/AboutSection.h"
#include "windows/AccountsSection.h"
#include "windows/GeneralSection.h"
#include "windows/OnboardingWindowController.h"
#include "windows/SettingsToggleRow.h"
#include "windows/SettingsView.h"
#include "windows/SettingsWindowController.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

using Section = SettingsView::Section;
const QString kService = SpotifyAuthManager::kKeychainService;

struct SettingsPages : ::testing::Test {
    TestContext test;

    template <typename Page>
    Page& page(Section section)
    {
        SettingsWindowController::shared().show();
        SettingsView& view = *SettingsWindowController::shared().view();
        view.setSection(Section::customization);
        view.setSection(section);
        return *dynamic_cast<Page*>(view.page());
    }
    static void click(SettingsToggleRow* row)
    {
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(SettingsToggleRow::kSymbolWidth + 20, row->height() / 2));
    }
};

TEST_F(SettingsPages, GeneralSwitchesWriteTheirOwnersAndLoginShowsWhatTheSystemHolds)
{
    GeneralSection* general = &page<GeneralSection>(Section::general);
    EXPECT_FALSE(general->launchAtLoginRow()->isOn());
    click(general->launchAtLoginRow());
    EXPECT_EQ(test.loginItem().registerCalls, 1);
    EXPECT_TRUE(general->launchAtLoginRow()->isOn());
    click(general->launchAtLoginRow());
    EXPECT_FALSE(general->launchAtLoginRow()->isOn());

    test.loginItem().failure = QStringLiteral("refused");
    click(general->launchAtLoginRow());
    EXPECT_FALSE(general->launchAtLoginRow()->isOn()) << "a refused entry does not show as on";

    EXPECT_TRUE(general->analyticsRow()->isOn());
    click(general->analyticsRow());
    EXPECT_TRUE(AnalyticsManager::shared().isOptedOut());
    EXPECT_FALSE(general->analyticsRow()->isOn());
    AnalyticsManager::shared().setOptedOut(false);
    EXPECT_FALSE(general->analyticsRow()->isOn()) << "not observed";
    general = &page<GeneralSection>(Section::general);
    EXPECT_TRUE(general->analyticsRow()->isOn()) << "read again when the page is built";

    AudioBridge::shared().setEnabled(true);
    EXPECT_TRUE(general->liveAudioRow()->isOn()) << "observed";
    click(general->liveAudioRow());
    EXPECT_FALSE(AudioBridge::shared().isEnabled());
}

TEST(SettingsAccounts, TableOverConfiguredAndAuthorised)
{
    const struct {
        bool configured;
        bool authorised;
        const char* status;
        const char* symbol;
        const char* detail;
        const char* button;
    } cases[] = {
        {false, false, "Not configured", "exclamationmark.circle", nullptr, nullptr},
        {false, true, "Not configured", "exclamationmark.circle", nullptr, nullptr},
        {true, false, "Not connected", "circle", "Click Connect to authorize via Spotify's website.", "Connect\u2026"},
        {true, true, "Connected", "checkmark.circle.fill", "Orvella has read access to your queue.", "Disconnect"},
    };
    for (const auto& c : cases) {
        TestContext test;
        if (c.authorised)
            test.secretStore().items.insert({kService, QStringLiteral("refresh_token")}, QStringLiteral("RT"));
        test.context().install(std::make_unique<SpotifyAuthManager>(SpotifyAuthManager::Settings{
            c.configured ? QStringLiteral("0123456789abcdef0123456789abcdef") : QStringLiteral("REPLACE_WITH_ID"),
            QUrl(QStringLiteral("http://127.0.0.1:9")), 0}));
        TestContext::flushMainQueue();
        SettingsWindowController::shared().show();
        SettingsWindowController::shared().view()->setSection(Section::accounts);
        auto& accounts = *dynamic_cast<AccountsSection*>(SettingsWindowController::shared().view()->page());
        EXPECT_EQ(accounts.statusLabel()->text(), QString::fromUtf8(c.status)) << c.status << c.authorised;
        EXPECT_EQ(accounts.statusSymbol(), QString::fromLatin1(c.symbol));
        EXPECT_EQ(accounts.spotifyRow() != nullptr, c.configured);
        EXPECT_EQ(accounts.connectButton() != nullptr, c.configured) << "no button without a client ID";
        if (c.detail) {
            EXPECT_EQ(accounts.detailLabel()->text(), QString::fromUtf8(c.detail));
            EXPECT_EQ(accounts.connectButton()->text(), QString::fromUtf8(c.button));
        }
    }
}

TEST_F(SettingsPages, ConnectWaitsForTheManagerAndDisconnectFlipsAtOnce)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.setResponse(QStringLiteral("/api/token"), "application/json",
                       R"({"access_token":"AT","refresh_token":"RT","expires_in":3600})");
    auto& spotify = test.context().install(std::make_unique<SpotifyAuthManager>(
        SpotifyAuthManager::Settings{QStringLiteral("0123456789abcdef0123456789abcdef"), server.url(), 0}));
    TestContext::flushMainQueue();
    auto& accounts = page<AccountsSection>(Section::accounts);
    QTest::mouseClick(accounts.connectButton(), Qt::LeftButton);
    ASSERT_EQ(test.workspace().opened.size(), 1);
    EXPECT_EQ(accounts.statusLabel()->text(), QStringLiteral("Not connected"));

    // The browser comes back with the code.
    const QString state = QUrlQuery(test.workspace().opened.first()).queryItemValue(QStringLiteral("state"));
    QTcpSocket browser;
    browser.connectToHost(QHostAddress::LocalHost, spotify.listeningPort());
    ASSERT_TRUE(waitFor([&] { return browser.state() == QAbstractSocket::ConnectedState; }));
    browser.write("GET /orvella-spotify-callback?code=c&state=" + state.toUtf8() + " HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(waitFor([&] { return spotify.isAuthorized(); }));
    EXPECT_EQ(accounts.statusLabel()->text(), QStringLiteral("Connected"));
    EXPECT_EQ(accounts.connectButton()->text(), QStringLiteral("Disconnect"));
    EXPECT_EQ(test.workspace().opened.size(), 1) << "one sign-in";

    QTest::mouseClick(accounts.connectButton(), Qt::LeftButton);
    EXPECT_EQ(accounts.statusLabel()->text(), QStringLiteral("Not connected"));
    EXPECT_EQ(accounts.connectButton()->text(), QStringLiteral("Connect\u2026"));
    EXPECT_EQ(test.workspace().opened.size(), 1);
}

TEST_F(SettingsPages, AboutFallsBackAndReachesOnboardingAndTheUpdater)
{
    SettingsView view([] { return QVariantMap(); });
    view.setSection(Section::about);
    auto* about = dynamic_cast<AboutSection*>(view.page());
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->versionLabel()->text(), QStringLiteral("Version 1.0 (1)"));

    QTest::mouseClick(about->setupPermissionsButton(), Qt::LeftButton);
    OnboardingWindowController* first = OnboardingWindowController::current();
    ASSERT_NE(first, nullptr);
    QTest::mouseClick(about->setupPermissionsButton(), Qt::LeftButton);
    EXPECT_EQ(OnboardingWindowController::current(), first);
    int onboardingWindows = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window == first->window())
            ++onboardingWindows;
    EXPECT_EQ(onboardingWindows, 1);

    QTest::mouseClick(about->checkForUpdatesButton(), Qt::LeftButton);
    ASSERT_EQ(test.updater().userCheckSenders.size(), 1);
    EXPECT_EQ(test.updater().userCheckSenders.first(), nullptr);
}

} // namespace
