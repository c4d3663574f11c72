#include "online/SpotifyAuthManager.h"
#include "platform/SecretStore.h"
#include "support/ChildProcess.h"
#include "support/DbusSession.h"
#include "support/IsolatedHome.h"
#include "support/LocalHttpServer.h"
#include "support/ServerRequirement.h"
#include "support/TestContext.h"
#include "support/WaitFor.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// The keyring library's session-bus connection ends the process when that
// bus goes away, and this test's private bus goes away before the process.
void keepRunningWhenTheBusCloses()
{
    void* gio = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    void* gobject = dlopen("libgobject-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (gio && gobject) {
        using GetBus = void* (*)(int, void*, void**);
        using SetExitOnClose = void (*)(void*, int);
        using Unref = void (*)(void*);
        const auto getBus = reinterpret_cast<GetBus>(dlsym(gio, "g_bus_get_sync"));
        const auto setExitOnClose = reinterpret_cast<SetExitOnClose>(dlsym(gio, "g_dbus_connection_set_exit_on_close"));
        const auto unref = reinterpret_cast<Unref>(dlsym(gobject, "g_object_unref"));
        constexpr int kSessionBus = 2;
        if (getBus && setExitOnClose && unref)
            if (void* connection = getBus(kSessionBus, nullptr, nullptr)) {
                setExitOnClose(connection, 0);
                unref(connection);
            }
    }
    if (gobject)
        dlclose(gobject);
    if (gio)
        dlclose(gio);
}

// The desktop's real keyring on the test's own bus, its login keyring made
// and unlocked at start, its files in the test's own folders.
struct Keyring {
    DbusSession bus;
    std::unique_ptr<ChildProcess> daemon;
    QString failure;

    Keyring()
    {
        if (!bus.isRunning()) {
            failure = bus.failure();
            return;
        }
        if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty()) {
            failure = QStringLiteral("gnome-keyring-daemon is not installed");
            return;
        }
        ChildProcess::Options options;
        // The login keyring is made with a password; the secrets component
        // then starts inside that daemon.
        options.arguments = {QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral(R"(
            d="$XDG_RUNTIME_DIR/keyring"
            printf orvella-test | gnome-keyring-daemon --login --foreground --control-directory="$d" &
            i=0
            until [ -S "$d/control" ] || [ $i -ge 200 ]; do sleep 0.05; i=$((i + 1)); done
            gnome-keyring-daemon --start --components=secrets --control-directory="$d" >/dev/null
            wait)")};
        options.environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address().toLatin1());
        daemon = std::make_unique<ChildProcess>(options);
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toLatin1());
        const bool owned = waitFor([] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                QStringLiteral("org.freedesktop.secrets"));
        });
        if (!owned)
            failure = QStringLiteral("gnome-keyring-daemon did not take the Secret Service name");
    }
    ~Keyring()
    {
        keepRunningWhenTheBusCloses();
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
};

QByteArray redirect(const QString& query)
{
    return "GET /orvella-spotify-callback?" + query.toUtf8() + " HTTP/1.1\r\n\r\n";
}

// Tokens one run of the program stores are there for the next run.
TEST(SpotifyKeyring, TokensWrittenByOneRunAreReadByTheNext)
{
    TestContext test;
    Keyring keyring;
    ORVELLA_REQUIRE_SERVER(keyring.failure.isEmpty(), keyring.failure);
    test.context().platform().secretStore = SecretStore::createKeyring();

    LocalHttpServer accounts;
    accounts.setResponse(QStringLiteral("/api/token"), "application/json",
                         R"({"access_token":"AT-keyring","refresh_token":"RT-keyring","expires_in":3600})");
    const SpotifyAuthManager::Settings settings{QStringLiteral("0123456789abcdef0123456789abcdef"), accounts.url(), 0};
    {
        SpotifyAuthManager first(settings);
        first.startAuthorization();
        ASSERT_EQ(test.workspace().opened.size(), 1);
        const QString state =
            QUrlQuery(test.workspace().opened.first()).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
        QTcpSocket browser;
        browser.connectToHost(QHostAddress::LocalHost, first.listeningPort());
        ASSERT_TRUE(waitFor([&] { return browser.state() == QAbstractSocket::ConnectedState; }));
        browser.write(redirect(QStringLiteral("code=c0de&state=%1").arg(state)));
        ASSERT_TRUE(waitFor([&] { return first.isAuthorized(); }));
        // Let the three writes reach the keyring.
        int written = 0;
        auto* store = test.context().platform().secretStore.get();
        for (const char* account : {"access_token", "refresh_token", "expires_at"})
            store->read(SpotifyAuthManager::kKeychainService, QString::fromLatin1(account), &test.context(),
                        [&](std::optional<QString> value) { written += value.has_value(); });
        ASSERT_TRUE(waitFor([&] { return written == 3; }));
    }

    test.context().platform().secretStore = SecretStore::createKeyring();
    SpotifyAuthManager next(settings);
    ASSERT_TRUE(waitFor([&] { return next.isAuthorized(); }));
    std::optional<QString> token;
    next.getValidToken([&](std::optional<QString> value) { token = value; });
    EXPECT_EQ(token, std::optional<QString>(QStringLiteral("AT-keyring")));
    EXPECT_EQ(accounts.requestsFor(QStringLiteral("/api/token")).size(), 1);
}

} // namespace
