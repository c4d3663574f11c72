#include "online/AppleMusicAuthManager.h"
#include "online/LyricsService.h"
#include "platform/DebugLog.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"
#include "support/WaitFor.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kService = QStringLiteral("com.quillfen.orvella.applemusic");
const QString kAccount = QStringLiteral("music-user-token");

struct FakeWindow final : AppleMusicAuthManager::Window {
    struct State {
        int made = 0;
        int presents = 0;
        int dismisses = 0;
        bool alive = false;
        QString developerToken;
        AppleMusicAuthManager::ResultHandler onResult;
    };
    explicit FakeWindow(std::shared_ptr<State> s)
        : state(std::move(s))
    {
        state->alive = true;
    }
    ~FakeWindow() override { state->alive = false; }
    void present() override { ++state->presents; }
    void dismiss() override { ++state->dismisses; }
    std::shared_ptr<State> state;
};

struct Answers {
    QList<std::optional<QString>> values;
    AppleMusicAuthManager::Answer record()
    {
        return [this](const std::optional<QString>& token) { values.append(token); };
    }
};

struct AppleMusicAuthManagerTest : ::testing::Test {
    TestContext test;
    std::shared_ptr<FakeWindow::State> window = std::make_shared<FakeWindow::State>();
    std::optional<QString> developerToken = QStringLiteral("DEV");
    QObject caller;
    int notifications = 0;

    void SetUp() override
    {
        test.context().notifications().addObserver(NotificationName::orvellaAppleMusicAuthChanged, &caller,
                                                   [this](const QVariantMap&) { ++notifications; });
    }

    AppleMusicAuthManager& manager()
    {
        if (auto* made = test.context().find<AppleMusicAuthManager>())
            return *made;
        return test.context().install(std::make_unique<AppleMusicAuthManager>(
            [state = window](const QString& token, AppleMusicAuthManager::ResultHandler onResult) {
                ++state->made;
                state->developerToken = token;
                state->onResult = std::move(onResult);
                return std::make_unique<FakeWindow>(state);
            },
            [this] { return developerToken; }));
    }

    void store(const QString& token) { test.secretStore().items.insert({kService, kAccount}, token); }
    std::optional<QString> stored() { return test.secretStore().item(kService, kAccount); }

    void finish(const AuthResult& result)
    {
        window->onResult(result);
        TestContext::flushMainQueue();
    }

    QString log()
    {
        QFile file(DebugLog::defaultPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

TEST_F(AppleMusicAuthManagerTest, StoredTokenAnswersWithoutAWindow)
{
    store(QStringLiteral("MUT"));
    QSignalSpy published(&manager(), &AppleMusicAuthManager::isAuthorizedChanged);
    EXPECT_FALSE(manager().isAuthorized()) << "nothing waits for the keyring";
    TestContext::flushMainQueue();
    EXPECT_TRUE(manager().isAuthorized());
    EXPECT_EQ(published.count(), 1);

    Answers answers;
    manager().ensureAuthorized(&caller, answers.record());
    TestContext::flushMainQueue();
    EXPECT_EQ(answers.values, QList<std::optional<QString>>{QStringLiteral("MUT")});
    EXPECT_EQ(window->made, 0);
    EXPECT_EQ(notifications, 0);
}

TEST_F(AppleMusicAuthManagerTest, WithoutDeveloperTokenNoWindowOpensAndEachTryIsLogged)
{
    developerToken.reset();
    Answers answers;
    manager().ensureAuthorized(&caller, answers.record());
    manager().ensureAuthorized(&caller, answers.record());
    TestContext::flushMainQueue();
    EXPECT_EQ(answers.values, (QList<std::optional<QString>>{std::nullopt, std::nullopt}));
    EXPECT_EQ(window->made, 0);
    EXPECT_EQ(log().count(QStringLiteral("AMAuth: no developer token — Apple Music auth disabled\n")), 2);
}

TEST_F(AppleMusicAuthManagerTest, SuccessfulSignInStoresAnnouncesAndAnswersTheWaitingCaller)
{
    Answers answers;
    manager().ensureAuthorized(&caller, answers.record());
    TestContext::flushMainQueue();
    ASSERT_EQ(window->made, 1);
    EXPECT_EQ(window->developerToken, QStringLiteral("DEV"));
    EXPECT_EQ(window->presents, 1);
    EXPECT_TRUE(answers.values.isEmpty());

    finish(AuthResult::success(QStringLiteral("MUT-12345")));
    EXPECT_EQ(answers.values, QList<std::optional<QString>>{QStringLiteral("MUT-12345")});
    EXPECT_EQ(stored(), QStringLiteral("MUT-12345"));
    EXPECT_TRUE(manager().isAuthorized());
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(window->dismisses, 1);
    EXPECT_FALSE(window->alive);
    EXPECT_TRUE(log().contains(QStringLiteral("AMAuth: MUT stored, len=9\n")));
    EXPECT_FALSE(log().contains(QStringLiteral("MUT-12345")));
}

TEST_F(AppleMusicAuthManagerTest, SecondCallerDuringSignInGetsNoneAtOnceAndTheWindowComesForward)
{
    Answers first;
    Answers second;
    manager().ensureAuthorized(&caller, first.record());
    TestContext::flushMainQueue();
    manager().ensureAuthorized(&caller, second.record());
    TestContext::flushMainQueue();
    EXPECT_EQ(second.values, QList<std::optional<QString>>{std::nullopt});
    EXPECT_TRUE(first.values.isEmpty());
    EXPECT_EQ(window->made, 1);
    EXPECT_EQ(window->presents, 2);
    EXPECT_TRUE(log().contains(QStringLiteral("AMAuth: openAuthWindow: window exists, re-presenting\n")));

    finish(AuthResult::success(QStringLiteral("MUT")));
    EXPECT_EQ(first.values, QList<std::optional<QString>>{QStringLiteral("MUT")});
    EXPECT_EQ(second.values.size(), 1);
}

TEST_F(AppleMusicAuthManagerTest, CancelledOrFailedReauthorizationLeavesTheStoredToken)
{
    store(QStringLiteral("OLD"));
    manager();
    TestContext::flushMainQueue();
    ASSERT_TRUE(manager().isAuthorized());

    Answers answers;
    manager().reauthorize(&caller, answers.record());
    ASSERT_EQ(window->made, 1) << "a stored token does not stop a new sign-in";
    finish(AuthResult::cancelled());
    manager().reauthorize(&caller, answers.record());
    finish(AuthResult::error(QStringLiteral("page load failed: x")));

    EXPECT_EQ(answers.values, (QList<std::optional<QString>>{std::nullopt, std::nullopt}));
    EXPECT_EQ(stored(), QStringLiteral("OLD"));
    EXPECT_TRUE(manager().isAuthorized());
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(window->dismisses, 2);
    EXPECT_TRUE(log().contains(QStringLiteral("AMAuth: auth cancelled\n")));
    EXPECT_TRUE(log().contains(QStringLiteral("AMAuth: auth error: page load failed: x\n")));
}

TEST_F(AppleMusicAuthManagerTest, RefusedKeyringWriteIsLoggedAndTheSignInStillCounts)
{
    test.secretStore().refuseWrites = true;
    Answers answers;
    manager().ensureAuthorized(&caller, answers.record());
    TestContext::flushMainQueue();
    finish(AuthResult::success(QStringLiteral("MUT")));
    EXPECT_EQ(answers.values, QList<std::optional<QString>>{QStringLiteral("MUT")});
    EXPECT_TRUE(manager().isAuthorized());
    EXPECT_EQ(notifications, 1);
    EXPECT_TRUE(log().contains(QStringLiteral("AMAuth: keychain write failed: status=")));
}

TEST_F(AppleMusicAuthManagerTest, CallerThatIsGoneIsNotAnswered)
{
    auto shortLived = std::make_unique<QObject>();
    Answers answers;
    manager().ensureAuthorized(shortLived.get(), answers.record());
    TestContext::flushMainQueue();
    shortLived.reset();
    finish(AuthResult::success(QStringLiteral("MUT")));
    EXPECT_TRUE(answers.values.isEmpty());
    EXPECT_EQ(stored(), QStringLiteral("MUT"));
}

TEST_F(AppleMusicAuthManagerTest, DisconnectForgetsTheTokenAnnouncesItAndSignsInAfresh)
{
    store(QStringLiteral("MUT"));
    manager();
    TestContext::flushMainQueue();
    ASSERT_TRUE(manager().isAuthorized());
    manager().disconnect();
    manager().disconnect();
    TestContext::flushMainQueue();
    EXPECT_FALSE(stored());
    EXPECT_FALSE(manager().isAuthorized());
    EXPECT_EQ(notifications, 2) << "also when nothing was stored";

    Answers answers;
    manager().ensureAuthorized(&caller, answers.record());
    TestContext::flushMainQueue();
    EXPECT_EQ(window->made, 1);
}

TEST_F(AppleMusicAuthManagerTest, DisconnectEmptiesTheLyricsCache)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    test.context().defaults().setString(LyricsService::kBaseAddressKey, server.url().toString());
    server.setResponse(QStringLiteral("/api/get"), "application/json", R"({"plainLyrics":"words"})");
    auto& lyrics = LyricsService::shared();
    lyrics.fetch(QStringLiteral("Song"), QStringLiteral("Band"), QString());
    ASSERT_TRUE(waitFor([&] { return !lyrics.isLoading(); }));
    lyrics.fetch(QStringLiteral("Song"), QStringLiteral("Band"), QString());
    ASSERT_EQ(server.requests().size(), 1) << "cached";

    manager().disconnect();
    TestContext::flushMainQueue();
    EXPECT_TRUE(log().contains(QStringLiteral("Lyrics: auth changed — flushing cache, refetching active\n")));
    ASSERT_TRUE(waitFor([&] { return !lyrics.isLoading() && server.requests().size() == 2; }));
    EXPECT_EQ(lyrics.current()->plain, QStringLiteral("words"));
}

} // namespace
