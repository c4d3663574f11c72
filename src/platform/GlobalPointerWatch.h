#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>

// Mouse-button presses anywhere on the desktop, in this program or another,
// for closing floating panels on a click outside them. Watches only while
// someone holds a token.
class GlobalPointerWatch {
public:
    // One live watcher; never 0.
    using Token = std::uint64_t;
    // The pointer's position in global device-independent coordinates at
    // the press, and the button (left, right, middle, back, forward; wheel
    // steps are no presses). Runs on the GUI thread.
    using Handler = std::function<void(QPoint globalPosition, Qt::MouseButton button)>;

    virtual ~GlobalPointerWatch() = default;

    virtual Token start(Handler handler) = 0;
    // Unknown or already stopped tokens are ignored; a handler may stop its
    // own token (or any other) while it runs.
    virtual void stop(Token token) = 0;
    virtual bool isWatching() const = 0;

    // XInput2 raw button presses on the root window of an X display (empty:
    // $DISPLAY) over a connection of its own, read on the GUI thread. With no
    // display or no XInput2 it never fires.
    static std::unique_ptr<GlobalPointerWatch> createX11(const QString& displayName = QString());
};

// Where no desktop-wide presses can be seen: tokens are handed out, nothing
// ever fires.
class StandinGlobalPointerWatch final : public GlobalPointerWatch {
public:
    Token start(Handler) override
    {
        live_.insert(nextToken_);
        return nextToken_++;
    }
    void stop(Token token) override { live_.erase(token); }
    bool isWatching() const override { return !live_.empty(); }

private:
    Token nextToken_ = 1;
    std::set<Token> live_;
};
