#pragma once

#include "platform/GlobalPointerWatch.h"

#include <map>
#include <vector>

// Presses outside the program, made by the test: press() reaches every
// live watcher, as the desktop watch would.
class FakeGlobalPointerWatch final : public GlobalPointerWatch {
public:
    Token start(Handler handler) override
    {
        ++starts;
        handlers_.emplace(nextToken_, std::move(handler));
        return nextToken_++;
    }
    void stop(Token token) override { handlers_.erase(token); }
    bool isWatching() const override { return !handlers_.empty(); }

    void press(QPoint globalPosition, Qt::MouseButton button = Qt::LeftButton)
    {
        std::vector<Token> tokens;
        for (const auto& [token, handler] : handlers_)
            tokens.push_back(token);
        for (const Token token : tokens)
            if (const auto found = handlers_.find(token); found != handlers_.end()) {
                const Handler handler = found->second;
                handler(globalPosition, button);
            }
    }

    int starts = 0;

private:
    std::map<Token, Handler> handlers_;
    Token nextToken_ = 1;
};
