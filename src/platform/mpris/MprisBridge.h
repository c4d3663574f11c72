#pragma once

#include <QDBusConnection>

#include <memory>

class Clock;
class DebugLog;
struct Platform;

// Puts the MPRIS players in place of the player stand-ins: the script
// runner, the players' notifications, the player part of the workspace and
// the browsers' players.
namespace MprisBridge {

// On the session bus; without one the stand-ins stay, and the program runs
// on system audio alone.
void install(Platform& platform, DebugLog& log, std::shared_ptr<const Clock> clock);
void install(Platform& platform, const QDBusConnection& bus, std::shared_ptr<const Clock> clock);

} // namespace MprisBridge
