#include "platform/mpris/MprisBridge.h"

#include "platform/DebugLog.h"
#include "platform/Platform.h"
#include "platform/mpris/MprisBrowserPlayers.h"
#include "platform/mpris/MprisNotificationCenter.h"
#include "platform/mpris/MprisPlayerDirectory.h"
#include "platform/mpris/MprisScriptRunner.h"
#include "platform/mpris/MprisWorkspace.h"

#include <QFileInfo>

namespace MprisBridge {
namespace {

// Without an address or the user's bus socket, asking for the session bus
// would have libdbus start one of its own through dbus-launch.
bool sessionBusIsKnown()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo(runtime + QStringLiteral("/bus")).exists();
}

} // namespace

void install(Platform& platform, DebugLog& log, std::shared_ptr<const Clock> clock)
{
    const QDBusConnection bus =
        sessionBusIsKnown() ? QDBusConnection::sessionBus() : QDBusConnection(QStringLiteral("orvella-no-session-bus"));
    if (!bus.isConnected()) {
        log.append(QStringLiteral("MPRIS"), QStringLiteral("no session bus: no players, following system audio only"));
        return;
    }
    install(platform, bus, std::move(clock));
}

void install(Platform& platform, const QDBusConnection& bus, std::shared_ptr<const Clock> clock)
{
    auto players = std::make_shared<MprisPlayerDirectory>(bus);
    platform.workspace = std::make_unique<MprisWorkspace>(players);
    platform.scriptRunner = std::make_unique<MprisScriptRunner>(players, std::move(clock));
    platform.distributedNotifications = std::make_unique<MprisNotificationCenter>(players);
    platform.browserPlayers = std::make_unique<MprisBrowserPlayers>(players);
}

} // namespace MprisBridge
