#include "ServiceFixture.h"

#include "platform/Permissions.h"
#include "platform/UserDefaults.h"

#include <QThreadPool>

namespace {

struct AutomationPermission : ServiceFixture {
    const QString music = QStringLiteral("com.apple.Music");
    bool cached() { return test.context().defaults().boolValue("orvella.permission.granted." + music).value_or(false); }
};

TEST_F(AutomationPermission, FallsBackToTheLastDefiniteAnswer)
{
    EXPECT_FALSE(NowPlayingService::hasAccess(music)); // cannot ask, nothing cached
    test.permissions().statuses[music] = Permissions::kTargetNotRunning;
    EXPECT_FALSE(NowPlayingService::hasAccess(music));
    EXPECT_FALSE(test.context().defaults().contains("orvella.permission.granted." + music));

    test.permissions().statuses[music] = Permissions::kGranted;
    EXPECT_TRUE(NowPlayingService::hasAccess(music));
    EXPECT_TRUE(cached());
    test.permissions().statuses[music] = Permissions::kTargetNotRunning;
    EXPECT_TRUE(NowPlayingService::hasAccess(music));

    test.permissions().statuses[music] = Permissions::kRefused; // revoked
    EXPECT_FALSE(NowPlayingService::hasAccess(music));
    EXPECT_FALSE(cached());
    test.permissions().statuses[music] = -1744; // undecided or any other error
    EXPECT_FALSE(NowPlayingService::hasAccess(music));
}

TEST_F(AutomationPermission, RequestOpensTheSettingsOnlyAfterARefusal)
{
    const QUrl settings("x-apple.systempreferences:com.apple.preference.security?Privacy_Automation");
    test.permissions().requestError = -1728;
    NowPlayingService::requestAccess("Spotify");
    QThreadPool::globalInstance()->waitForDone();
    TestContext::flushMainQueue();
    EXPECT_TRUE(test.workspace().opened.isEmpty());

    test.permissions().requestError = Permissions::kRefused;
    NowPlayingService::requestAccess("Music");
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(test.workspace().opened.isEmpty()); // handed to the main queue
    TestContext::flushMainQueue();
    EXPECT_EQ(test.workspace().opened, QList<QUrl>({settings}));
    EXPECT_EQ(test.permissions().requested, QStringList({"Spotify", "Music"}));
}

TEST_F(AutomationPermission, RequestAsksOnlyAboutThePlayers)
{
    NowPlayingService::requestAccess("Finder\" to quit");
    NowPlayingService::requestAccess("System Events");
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(test.permissions().requested.isEmpty());
}

} // namespace
