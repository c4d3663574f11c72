#include "online/SpotifyAPI.h"
#include "online/SpotifyAuthManager.h"
#include "platform/DebugLog.h"
#include "support/TestContext.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

struct SpotifyServices : ::testing::Test {
    TestContext test;

    QString log()
    {
        test.context().log().drain();
        QFile file(DebugLog::defaultPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

TEST_F(SpotifyServices, WithoutAnAccountTheQueueStaysEmptyAndTheRequestOnlyLogs)
{
    EXPECT_FALSE(SpotifyAuthManager::shared().isAuthorized());
    EXPECT_TRUE(SpotifyAPI::shared().cachedQueue().isEmpty());
    SpotifyAPI::shared().refreshQueueAsync();
    EXPECT_TRUE(log().contains(QStringLiteral("SpotifyAPI: queue: no valid token")));
    EXPECT_TRUE(SpotifyAPI::shared().cachedQueue().isEmpty());
    EXPECT_EQ(SpotifyAPI::queueRefreshedNotification, QStringLiteral("com.quillfen.orvella.spotifyQueueRefreshed"));
}

} // namespace
