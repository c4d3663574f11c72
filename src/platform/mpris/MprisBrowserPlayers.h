#pragma once

#include "platform/BrowserPlayers.h"
#include "platform/mpris/MprisPlayerDirectory.h"

#include <memory>

// The browsers' MPRIS players. The frontmost browser's player is the one
// whose bus-name owner runs as the active window's process or a child of it.
// GUI thread only; a command waits at most the script time limit.
class MprisBrowserPlayers final : public BrowserPlayers {
public:
    explicit MprisBrowserPlayers(std::shared_ptr<MprisPlayerDirectory> players);

    std::optional<Delivery> send(Command command, qint64 frontPid) override;

    // The parent of a process, from /proc; nothing when it is gone.
    static std::optional<qint64> parentProcess(qint64 pid);
    // pid is ancestor itself or runs below it.
    static bool runsUnder(qint64 pid, qint64 ancestor);

private:
    std::shared_ptr<MprisPlayerDirectory> players_;
};
