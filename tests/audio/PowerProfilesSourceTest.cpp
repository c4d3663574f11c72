// The power-profiles source against a private bus on which the test plays
// power-profiles-daemon.
#include "platform/PowerSource.h"

#include "support/DbusSession.h"
#include "support/ServerRequirement.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QThread>

#include <mutex>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

const QString kService = QStringLiteral("net.hadess.PowerProfiles");
const QString kPath = QStringLiteral("/net/hadess/PowerProfiles");

class FakeProfilesDaemon : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.hadess.PowerProfiles")
    Q_PROPERTY(QString ActiveProfile READ activeProfile)
public:
    // Answers on a thread of its own, as a daemon in another process would
    // while the client waits for it.
    explicit FakeProfilesDaemon(QDBusConnection bus)
        : bus_(std::move(bus))
    {
        thread_.start();
        moveToThread(&thread_);
    }
    ~FakeProfilesDaemon() override
    {
        bus_.unregisterService(kService);
        bus_.unregisterObject(kPath);
        thread_.quit();
        thread_.wait();
    }
    QString activeProfile() const
    {
        std::lock_guard lock(mutex_);
        return profile_;
    }

    bool publish()
    {
        return bus_.registerObject(kPath, this, QDBusConnection::ExportAllProperties) && bus_.registerService(kService);
    }
    void setProfile(const QString& profile, bool announce = true)
    {
        {
            std::lock_guard lock(mutex_);
            profile_ = profile;
        }
        if (!announce)
            return;
        QDBusMessage changed = QDBusMessage::createSignal(kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("PropertiesChanged"));
        changed << kService << QVariantMap{{QStringLiteral("ActiveProfile"), profile}} << QStringList{};
        bus_.send(changed);
    }

private:
    QDBusConnection bus_;
    QThread thread_;
    mutable std::mutex mutex_;
    QString profile_ = QStringLiteral("balanced");
};

class PowerProfilesSourceTest : public ::testing::Test {
protected:
    DbusSession session;

    QDBusConnection connect(const QString& name) { return QDBusConnection::connectToBus(session.address(), name); }
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("daemon"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    }
};

TEST_F(PowerProfilesSourceTest, FollowsThePowerSaverProfile)
{
    ORVELLA_REQUIRE_SERVER(session.isRunning(), session.failure());
    FakeProfilesDaemon daemon(connect(QStringLiteral("daemon")));
    daemon.setProfile(QStringLiteral("power-saver"), false);
    ASSERT_TRUE(daemon.publish());

    auto source = PowerSource::createPowerProfiles(connect(QStringLiteral("client")));
    EXPECT_TRUE(source->isLowPowerEnabled()); // read at creation
    QSignalSpy changed(source.get(), &PowerSource::lowPowerChanged);

    daemon.setProfile(QStringLiteral("balanced"));
    ASSERT_TRUE(waitFor([&] { return changed.count() >= 1; }, 5s));
    EXPECT_FALSE(source->isLowPowerEnabled());

    daemon.setProfile(QStringLiteral("power-saver"));
    ASSERT_TRUE(waitFor([&] { return source->isLowPowerEnabled(); }, 5s));

    // Someone else announcing on the daemon's path is not the daemon.
    QDBusConnection impostor = connect(QStringLiteral("impostor"));
    QDBusMessage fake = QDBusMessage::createSignal(kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                   QStringLiteral("PropertiesChanged"));
    fake << kService << QVariantMap{{QStringLiteral("ActiveProfile"), QStringLiteral("performance")}} << QStringList{};
    const int before = int(changed.count());
    impostor.send(fake);
    // The bus keeps one sender's messages in order: once the client has
    // answered a ping sent after the signal, the signal has been handed over.
    const QDBusMessage ping =
        QDBusMessage::createMethodCall(QDBusConnection(QStringLiteral("client")).baseService(), QStringLiteral("/"),
                                       QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    const QDBusMessage pong = impostor.call(ping, QDBus::Block, 5000);
    ASSERT_EQ(pong.type(), QDBusMessage::ReplyMessage) << pong.errorMessage().toStdString();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), before);
    EXPECT_TRUE(source->isLowPowerEnabled());
    QDBusConnection::disconnectFromBus(QStringLiteral("impostor"));
}

TEST_F(PowerProfilesSourceTest, WithoutTheDaemonItIsNeverOnAndNoticesWhenItArrives)
{
    ORVELLA_REQUIRE_SERVER(session.isRunning(), session.failure());
    auto source = PowerSource::createPowerProfiles(connect(QStringLiteral("client")));
    EXPECT_FALSE(source->isLowPowerEnabled());

    FakeProfilesDaemon daemon(connect(QStringLiteral("daemon")));
    daemon.setProfile(QStringLiteral("power-saver"), false);
    ASSERT_TRUE(daemon.publish());
    EXPECT_TRUE(waitFor([&] { return source->isLowPowerEnabled(); }, 5s));
}

TEST(PowerProfilesSourceNoBus, ABusThatIsNotConnectedMeansNeverOn)
{
    auto source = PowerSource::createPowerProfiles(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none")));
    EXPECT_FALSE(source->isLowPowerEnabled());
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

} // namespace

#include "PowerProfilesSourceTest.moc"
