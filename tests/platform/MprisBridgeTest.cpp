#include "platform/DebugLog.h"
#include "platform/DistributedNotificationCenter.h"
#include "platform/MprisBridge.h"
#include "platform/ScriptRunner.h"
#include "platform/Workspace.h"
#include "support/TestContext.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(MprisBridgeTest, WithoutASessionBusThePlayerStandInsStayAndOneLineIsLogged)
{
    TestContext test;
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // A bus address that leads nowhere (never an automatic launch).
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QDir::temp().filePath(QStringLiteral("orvella-no-bus")).toUtf8());
    Platform platform;
    platform.workspace = std::make_unique<StandinWorkspace>();
    platform.scriptRunner = std::make_unique<StandinScriptRunner>();
    platform.distributedNotifications = std::make_unique<StandinDistributedNotificationCenter>();

    MprisBridge::install(platform);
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

} // namespace
