#include "support/DbusSession.h"
#include "support/ServerRequirement.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <gtest/gtest.h>

// The tests' bus must never start a service installed on the machine (a
// keyring, a portal): only what a test puts in its own service folder.
TEST(PrivateBus, ActivatesNothingFromTheSystemsServiceFolders)
{
    DbusSession bus;
    ORVELLA_REQUIRE_SERVER(bus.isRunning(), bus.failure());
    QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("private-bus-test"));
    ASSERT_TRUE(connection.isConnected());

    const QDBusReply<QStringList> activatable = connection.interface()->call(QStringLiteral("ListActivatableNames"));
    ASSERT_TRUE(activatable.isValid());
    EXPECT_EQ(activatable.value(), QStringList{QStringLiteral("org.freedesktop.DBus")});

    const QDBusReply<void> started = connection.interface()->startService(QStringLiteral("org.freedesktop.secrets"));
    EXPECT_FALSE(started.isValid());
    QDBusConnection::disconnectFromBus(QStringLiteral("private-bus-test"));
}
