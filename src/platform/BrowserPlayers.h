#pragma once

#include <QString>

#include <optional>

// The web browsers' own media players. Their sound is followed as system
// audio, and the transport commands for it go to them, never as keys typed
// into a page.
class BrowserPlayers {
public:
    enum class Command { playPause, next, previous };
    struct Delivery {
        QString player; // the player's name, for the log
        bool taken = false;
    };

    virtual ~BrowserPlayers() = default;
    // To the player of the browser whose process is frontPid (the player's
    // process or one of its parents), else to the browser player that most
    // recently played. Nothing when no browser has a player.
    virtual std::optional<Delivery> send(Command command, qint64 frontPid) = 0;
};

// For a system without such players.
class StandinBrowserPlayers final : public BrowserPlayers {
public:
    std::optional<Delivery> send(Command, qint64) override { return std::nullopt; }
};
