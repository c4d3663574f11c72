#include "platform/mpris/MprisBridge.h"
#include "platform/DebugLog.h"
#include "platform/DistributedNotificationCenter.h"
#include "platform/ScriptRunner.h"
#include "platform/Workspace.h"
#include "support/TestContext.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class MprisBridgeTest : public ::testing::TestWithParam<QByteArray> {};

TEST_P(MprisBridgeTest, WithoutASessionBusThePlayerStandInsStayAndOneLineIsLogged)
{
    TestContext test;
    const QByteArray saved =
        qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") ? qgetenv("DBUS_SESSION_BUS_ADDRESS") : QByteArray();
    qputenv("DBUS_SESSION_BUS_ADDRESS", GetParam());
    const std::unique_ptr<Platform> standins = Platform::standins();
    Platform& platform = *standins;

    MprisBridge::install(platform, test.context().log(), test.context().clockHandle());
    if (saved.isNull())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", saved);

    EXPECT_NE(dynamic_cast<StandinWorkspace*>(platform.workspace.get()), nullptr);
    EXPECT_NE(dynamic_cast<StandinScriptRunner*>(platform.scriptRunner.get()), nullptr);
    EXPECT_NE(dynamic_cast<StandinDistributedNotificationCenter*>(platform.distributedNotifications.get()), nullptr);
    EXPECT_FALSE(platform.workspace->isRunning(QStringLiteral("com.spotify.client")));
    QFile log(DebugLog::defaultPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_EQ(text.count(QStringLiteral("MPRIS: no session bus")), 1) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    NoBus, MprisBridgeTest,
    // An address that leads nowhere; no address at all (and no bus socket in
    // the test's runtime folder), where nothing may be launched for us.
    ::testing::Values("unix:path=" + QDir::temp().filePath(QStringLiteral("orvella-no-bus")).toUtf8(), QByteArray()));

} // namespace
