#include "online/AppleMusicAuthWindow.h"
#include "online/FreePorts.h"
#include "platform/DebugLog.h"
#include "support/IsolatedHome.h"
#include "support/TestContext.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Stands for the web view: records what the window asks of it; the test
// plays the page through `client`.
struct FakeWebHost final : AuthWebHost {
    struct State {
        AuthWebHost::Client* client = nullptr;
        QString script;
        QList<QUrl> loads;
        int presents = 0;
        int hides = 0;
        int popupCloses = 0;
        bool destroyed = false;
    };
    explicit FakeWebHost(std::shared_ptr<State> s)
        : state(std::move(s))
    {}
    ~FakeWebHost() override { state->destroyed = true; }
    void setUserScript(const QString& source) override { state->script = source; }
    void load(const QUrl& url) override { state->loads.append(url); }
    void present() override { ++state->presents; }
    void hide() override { ++state->hides; }
    void closePopup() override { ++state->popupCloses; }
    std::shared_ptr<State> state;
};

const QString kDeveloperToken = QStringLiteral("dev.to/ken\"x");

struct AppleMusicAuthWindowTest : ::testing::Test {
    TestContext test;
    std::shared_ptr<FakeWebHost::State> host = std::make_shared<FakeWebHost::State>();
    std::vector<AuthResult> results;
    std::unique_ptr<AppleMusicAuthWindow> window;
    quint16 first = 0;
    QString pagePath;

    void SetUp() override
    {
        const auto run = freePortRun(2);
        ASSERT_TRUE(run);
        first = *run;
        pagePath = IsolatedHome::current().root() + QStringLiteral("/musickit-auth.html");
        writePage("<html>é</html>");
    }

    void writePage(const QByteArray& bytes)
    {
        QFile file(pagePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    AppleMusicAuthWindow& make(bool withHost = true)
    {
        AppleMusicAuthWindow::Options options;
        options.pagePath = pagePath;
        options.firstPort = first;
        options.lastPort = quint16(first + 1);
        if (withHost)
            options.makeHost = [state = host](AuthWebHost::Client* client) {
                state->client = client;
                return std::make_unique<FakeWebHost>(state);
            };
        else
            options.pluginPath = IsolatedHome::current().root() + QStringLiteral("/no-such-plugin.so");
        window = std::make_unique<AppleMusicAuthWindow>(
            kDeveloperToken, [this](const AuthResult& result) { results.push_back(result); }, options);
        return *window;
    }

    QUrl pageUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/musickit-auth.html").arg(first)); }

    void post(const QVariant& body, const QUrl& from = {})
    {
        host->client->pageMessage(QStringLiteral("orvellaAuth"), body, from.isEmpty() ? pageUrl() : from);
    }

    static QVariantMap message(std::initializer_list<std::pair<QString, QVariant>> members)
    {
        QVariantMap map;
        for (const auto& [key, value] : members)
            map.insert(key, value);
        return map;
    }

    QString log()
    {
        QFile file(DebugLog::defaultPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

TEST_F(AppleMusicAuthWindowTest, FirstPresentationServesThePageOnLoopbackAndGuardsTheToken)
{
    make().present();
    ASSERT_EQ(host->loads, QList<QUrl>{pageUrl()});
    EXPECT_EQ(host->presents, 1);
    EXPECT_TRUE(window->loopback().isListening());
    EXPECT_TRUE(host->script.contains(QStringLiteral("var allowed = \"http://127.0.0.1:%1\";").arg(first)));
    EXPECT_TRUE(host->script.contains(QStringLiteral("window.OrvellaDeveloperToken = ")
                                      + AppleMusicAuthWindow::jsString(kDeveloperToken) + QLatin1Char(';')));
    EXPECT_TRUE(host->script.contains(QStringLiteral("orvellaConsole")));

    window->present();
    EXPECT_EQ(host->loads.size(), 1) << "presenting again does not load again";
    EXPECT_EQ(host->presents, 2);

    window->dismiss();
    EXPECT_TRUE(window->didFinish());
    EXPECT_FALSE(window->loopback().isListening());
    EXPECT_EQ(host->hides, 1);
    EXPECT_TRUE(results.empty());
}

TEST_F(AppleMusicAuthWindowTest, WithEveryPortTakenThePageLoadsFromItsFile)
{
    QTcpServer a, b;
    ASSERT_TRUE(a.listen(QHostAddress::LocalHost, first));
    ASSERT_TRUE(b.listen(QHostAddress::LocalHost, quint16(first + 1)));
    make().present();
    const QUrl file = QUrl::fromLocalFile(pagePath);
    ASSERT_EQ(host->loads, QList<QUrl>{file});
    EXPECT_TRUE(host->script.contains(AppleMusicAuthWindow::jsString(file.toString(QUrl::FullyEncoded))));

    post(message({{QStringLiteral("type"), QStringLiteral("cancelled")}}), pageUrl());
    EXPECT_TRUE(results.empty()) << "the page server's origin counts for nothing now";
    post(message({{QStringLiteral("type"), QStringLiteral("cancelled")}}), file);
    EXPECT_EQ(results, std::vector{AuthResult::cancelled()});
}

TEST_F(AppleMusicAuthWindowTest, PageThatCannotBeHadIsReportedAndNothingLoads)
{
    writePage("\xff\xfe\xfd");
    make().present();
    QFile::remove(pagePath);
    auto second = std::make_unique<AppleMusicAuthWindow>(
        kDeveloperToken, [this](const AuthResult& result) { results.push_back(result); },
        AppleMusicAuthWindow::Options{
            pagePath,
            {},
            [state = host](AuthWebHost::Client*) { return std::make_unique<FakeWebHost>(state); },
            first,
            first});
    second->present();
    EXPECT_EQ(results,
              (std::vector{AuthResult::error(QStringLiteral("could not read musickit-auth.html")),
                           AuthResult::error(QStringLiteral("musickit-auth.html not in bundle"))}));
    EXPECT_TRUE(host->loads.isEmpty());
    EXPECT_FALSE(window->didFinish()) << "the manager's teardown finishes it";
}

TEST_F(AppleMusicAuthWindowTest, MissingWebViewPluginIsAnError)
{
    make(false).present();
    window->present();
    EXPECT_EQ(results, std::vector{AuthResult::error(QStringLiteral("sign-in web view not available"))});
}

struct MessageCase {
    const char* label;
    QList<QVariant> bodies;
    std::vector<AuthResult> expected;
};
void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.label; }

struct AppleMusicAuthWindowMessageTest : AppleMusicAuthWindowTest, ::testing::WithParamInterface<MessageCase> {};

QVariant body(const char* json) { return QJsonDocument::fromJson(json).toVariant(); }

TEST_P(AppleMusicAuthWindowMessageTest, OnlyTheFirstResultCounts)
{
    make().present();
    for (const QVariant& each : GetParam().bodies)
        post(each);
    EXPECT_EQ(results, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Page, AppleMusicAuthWindowMessageTest,
    ::testing::Values(
        MessageCase{"success", {body(R"({"type":"success","userToken":"MUT"})")}, {AuthResult::success("MUT")}},
        MessageCase{"success_without_token",
                    {body(R"({"type":"success"})"), body(R"({"type":"success","userToken":"MUT"})")},
                    {AuthResult::error("empty user token")}},
        MessageCase{"success_with_empty_token",
                    {body(R"({"type":"success","userToken":""})")},
                    {AuthResult::error("empty user token")}},
        MessageCase{"success_with_number_token",
                    {body(R"({"type":"success","userToken":5})")},
                    {AuthResult::error("empty user token")}},
        MessageCase{
            "error_with_message", {body(R"({"type":"error","message":"denied"})")}, {AuthResult::error("denied")}},
        MessageCase{"error_without_message",
                    {body(R"({"type":"error"})"), body(R"({"type":"success","userToken":"MUT"})")},
                    {AuthResult::error("unknown")}},
        MessageCase{
            "cancelled", {body(R"({"type":"cancelled"})"), body(R"({"type":"cancelled"})")}, {AuthResult::cancelled()}},
        MessageCase{"unknown_type_then_valid",
                    {body(R"({"type":"progress"})"), body(R"({"kind":"success"})"), body(R"(["success"])"),
                     QVariant(QStringLiteral("success")), body(R"({"type":"cancelled"})")},
                    {AuthResult::cancelled()}}),
    [](const ::testing::TestParamInfo<MessageCase>& param) { return std::string(param.param.label); });

TEST_F(AppleMusicAuthWindowTest, ResultsCountOnlyFromTheSignInPageItself)
{
    make().present();
    const QVariantMap forged = message(
        {{QStringLiteral("type"), QStringLiteral("success")}, {QStringLiteral("userToken"), QStringLiteral("forged")}});
    for (const char* from :
         {"http://127.0.0.1:1/musickit-auth.html?%1", "http://localhost:%1/musickit-auth.html",
          "https://127.0.0.1:%1/musickit-auth.html", "http://user@127.0.0.1:%1/",
          "https://example.com/musickit-auth.html?%1", "file:///musickit-auth.html?%1", "about:blank?%1"}) {
        post(forged, QUrl(QString::fromLatin1(from).arg(first)));
        EXPECT_TRUE(results.empty()) << from;
    }
    post(forged, QUrl(QStringLiteral("http://127.0.0.1:%1/other/path?x#y").arg(first)));
    EXPECT_EQ(results, std::vector{AuthResult::success(QStringLiteral("forged"))})
        << "any path of the page server's own origin";
}

TEST_F(AppleMusicAuthWindowTest, ConsoleLinesAreLoggedWithoutSecretsOrAddressDetails)
{
    make().present();
    auto console = [this](const QVariant& b) {
        host->client->pageMessage(QStringLiteral("orvellaConsole"), b, QUrl(QStringLiteral("https://example.com/")));
    };
    console(body(R"({"level":"warn","msg":"plain words"})"));
    console(body(R"({"msg":"no level"})"));
    console(body(R"({"level":3})"));
    console(body(R"(["not an object"])"));
    console(QVariant(QStringLiteral("text")));
    console(QVariantMap{{QStringLiteral("level"), QStringLiteral("log")},
                        {QStringLiteral("msg"), QStringLiteral("token ") + kDeveloperToken + QStringLiteral(" seen")}});
    console(body(R"({"level":"error","msg":"window.error: boom @ https://idmsa.example/auth?code=SECRET#frag:12"})"));
    post(body(R"({"type":"success","userToken":"MUT-123"})"));
    console(body(R"({"level":"log","msg":"after MUT-123"})"));

    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("AMAuthJS: warn: plain words\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("AMAuthJS: log: no level\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("AMAuthJS: log: \n")));
    EXPECT_EQ(text.count(QStringLiteral("AMAuthJS: ")), 6) << "bodies that are not objects are dropped";
    EXPECT_TRUE(text.contains(QStringLiteral("AMAuthJS: log: token <redacted> seen\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("AMAuthJS: error: window.error: boom @ https://idmsa.example/auth\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("AMAuthJS: log: after <redacted>\n")))
        << "also after the outcome, with the user token hidden";
    EXPECT_FALSE(text.contains(QStringLiteral("SECRET")));
}

TEST_F(AppleMusicAuthWindowTest, ClosingTheWindowCancelsOnceAndClosesThePopup)
{
    make().present();
    host->client->popupRequested(QUrl(QStringLiteral("https://idmsa.example/sign?token=abc")));
    host->client->popupRequested(QUrl());
    host->client->userClosed();
    host->client->userClosed();
    EXPECT_EQ(results, std::vector{AuthResult::cancelled()});
    EXPECT_EQ(host->popupCloses, 2);
    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("AMAuthJS: popup requested for https://idmsa.example/sign\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("AMAuthJS: popup requested for ?\n")));
    EXPECT_EQ(text.count(QStringLiteral("AMAuthJS: parent window closed without auth result\n")), 1);
}

TEST_F(AppleMusicAuthWindowTest, AfterAnOutcomeCloseAndLoadFailureReportNothing)
{
    make().present();
    host->client->loadFailed(QStringLiteral("net::ERR_CONNECTION_REFUSED"));
    host->client->loadFailed(QStringLiteral("again"));
    host->client->userClosed();
    post(body(R"({"type":"success","userToken":"MUT"})"));
    EXPECT_EQ(results, std::vector{AuthResult::error(QStringLiteral("page load failed: net::ERR_CONNECTION_REFUSED"))});
    EXPECT_FALSE(log().contains(QStringLiteral("parent window closed")));
}

TEST_F(AppleMusicAuthWindowTest, OnlyThePopupClosingItselfClosesThePopup)
{
    make().present();
    host->client->pageClosedItself(false);
    EXPECT_EQ(host->popupCloses, 0);
    host->client->pageClosedItself(true);
    EXPECT_EQ(host->popupCloses, 1);
    EXPECT_EQ(log().count(QStringLiteral("AMAuthJS: popup closed\n")), 2);
    EXPECT_TRUE(results.empty());
}

TEST(AppleMusicAuthWindowScript, JsStringRoundTripsAndStaysInsideItsScript)
{
    const QString tricky = QStringLiteral("q\" b\\ </script><!-- ") + QChar(0x2028) + QChar(0x2029)
        + QString::fromUcs4(U"\U0001F3B5") + QStringLiteral(" \n\t/");
    for (const QString& text : {tricky, QString(), QStringLiteral("plain")}) {
        const QString literal = AppleMusicAuthWindow::jsString(text);
        ASSERT_TRUE(literal.startsWith(QLatin1Char('"')) && literal.endsWith(QLatin1Char('"')));
        const QJsonDocument parsed = QJsonDocument::fromJson(QByteArray("[") + literal.toUtf8() + "]");
        ASSERT_TRUE(parsed.isArray()) << literal.toStdString();
        EXPECT_EQ(parsed.array().at(0).toString(), text);
        EXPECT_FALSE(literal.contains(QChar(0x2028)) || literal.contains(QChar(0x2029)));
        EXPECT_FALSE(literal.contains(QLatin1Char('<')));
        EXPECT_FALSE(literal.contains(QLatin1Char('\n')));
    }
}

} // namespace
