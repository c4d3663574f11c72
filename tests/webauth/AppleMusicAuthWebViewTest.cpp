#include "online/AppleMusicAuthWindow.h"
#include "online/FreePorts.h"
#include "platform/DebugLog.h"
#include "support/IsolatedHome.h"
#include "support/LocalHttpServer.h"
#include "support/ServerRequirement.h"
#include "support/TestContext.h"
#include "support/WaitFor.h"
#include "support/X11Session.h"

#include <QApplication>
#include <QFile>
#include <QPluginLoader>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Quotes, a slash, a script end and a line separator: all must arrive intact.
const QString kDeveloperToken = QStringLiteral("dev/to\"ken</script>") + QChar(0x2028) + QStringLiteral("end");

struct AppleMusicAuthWebViewTest : ::testing::Test {
    TestContext test;
    std::vector<AuthResult> results;
    std::unique_ptr<AppleMusicAuthWindow> window;

    void SetUp() override
    {
        ORVELLA_REQUIRE_SERVER(!X11Session::display().isEmpty(), X11Session::failure());
        QPluginLoader loader(QStringLiteral(ORVELLA_WEBAUTH_PLUGIN));
        ORVELLA_REQUIRE_SERVER(loader.load(),
                               QStringLiteral("the web view plugin did not load: ") + loader.errorString());
    }

    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void open(const QByteArray& page)
    {
        const QString path = IsolatedHome::current().root() + QStringLiteral("/signin.html");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(page);
        file.close();
        const auto first = freePortRun(2);
        ASSERT_TRUE(first);
        AppleMusicAuthWindow::Options options;
        options.pagePath = path;
        options.pluginPath = QStringLiteral(ORVELLA_WEBAUTH_PLUGIN);
        options.firstPort = *first;
        options.lastPort = quint16(*first + 1);
        window = std::make_unique<AppleMusicAuthWindow>(
            kDeveloperToken, [this](const AuthResult& result) { results.push_back(result); }, options);
        window->present();
    }

    static QWidget* signInWindow()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->windowTitle() == QLatin1String("Connect Apple Music") && widget->isVisible())
                return widget;
        return nullptr;
    }

    static QString log()
    {
        QFile file(DebugLog::defaultPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

TEST_F(AppleMusicAuthWebViewTest, PageFromThePageServerReadsTheTokenAndSignsIn)
{
    open(R"(<!doctype html><html><head><script>
console.log("token is a " + typeof window.OrvellaDeveloperToken);
window.webkit.messageHandlers.orvellaAuth.postMessage({ type: "success", userToken: "U:" + window.OrvellaDeveloperToken });
window.webkit.messageHandlers.orvellaAuth.postMessage({ type: "error", message: "too late" });
</script></head><body>signing in</body></html>)");
    QWidget* shown = signInWindow();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->size(), QSize(460, 360));

    ASSERT_TRUE(waitFor([this] { return !results.empty(); }, std::chrono::seconds(30))) << log().toStdString();
    EXPECT_EQ(results, std::vector{AuthResult::success(QStringLiteral("U:") + kDeveloperToken)});
    EXPECT_TRUE(log().contains(QStringLiteral("AMAuthJS: log: token is a string\n")));
    EXPECT_FALSE(log().contains(QStringLiteral("dev/to"))) << "the token never reaches the log";
}

TEST_F(AppleMusicAuthWebViewTest, PageOfAnotherOriginSeesNoTokenAndCannotSignIn)
{
    LocalHttpServer other;
    ORVELLA_REQUIRE_SERVER(other.isListening(), QStringLiteral("the second page server did not start"));
    other.setResponse(QStringLiteral("/elsewhere.html"), "text/html", R"(<!doctype html><script>
console.log("elsewhere the token is " + typeof window.OrvellaDeveloperToken);
window.webkit.messageHandlers.orvellaAuth.postMessage({ type: "success", userToken: "forged" });
console.log("forged result sent");
</script>)");
    open(QByteArray(R"(<!doctype html><script>
console.log("here the token is " + typeof window.OrvellaDeveloperToken);
location.href = ")")
         + other.url(QStringLiteral("/elsewhere.html")).toEncoded() + R"(";
</script>)");

    // Messages travel in order, so once the last line is in, the forged result has been seen.
    ASSERT_TRUE(waitFor([] { return log().contains(QStringLiteral("forged result sent")); }, std::chrono::seconds(30)))
        << log().toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("AMAuthJS: log: here the token is string\n")));
    EXPECT_TRUE(log().contains(QStringLiteral("AMAuthJS: log: elsewhere the token is undefined\n")));
    EXPECT_TRUE(results.empty());

    QWidget* shown = signInWindow();
    ASSERT_TRUE(shown);
    shown->close();
    EXPECT_EQ(results, std::vector{AuthResult::cancelled()}) << "the close button still ends the sign-in";
    EXPECT_TRUE(log().contains(QStringLiteral("AMAuthJS: parent window closed without auth result\n")));
}

} // namespace
