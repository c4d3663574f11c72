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

TEST_F(AutomationPermission, ARequestAsksThePlayerAndARefusalOpensNothing)
{
    // There is no settings page to send the user to after a refusal.
    for (int error : {-1728, Permissions::kRefused}) {
        test.permissions().requestError = error;
        NowPlayingService::requestAccess("Music");
        QThreadPool::globalInstance()->waitForDone();
        TestContext::flushMainQueue();
        EXPECT_EQ(test.workspace().opened, QList<QUrl>()) << error;
    }
    NowPlayingService::requestAccess("Spotify");
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(test.permissions().requested, QStringList({"Music", "Music", "Spotify"}));
}

TEST_F(AutomationPermission, RequestAsksOnlyAboutThePlayers)
{
    NowPlayingService::requestAccess("Finder\" to quit");
    NowPlayingService::requestAccess("System Events");
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(test.permissions().requested.isEmpty());
}

} // namespace
