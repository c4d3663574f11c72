#pragma once

#include "platform/PanelWindowHints.h"

#include <map>
#include <vector>

// Records what a panel asks of its window; the test says whether a
// compositing manager runs and may start or stop one.
class FakePanelWindowHints final : public PanelWindowHints {
public:
    void apply(QWindow& window) override { applied.push_back(&window); }
    bool isCompositing() override { return compositing; }
    Token watchCompositing(std::function<void()> onChange) override
    {
        watchers_.emplace(nextToken_, std::move(onChange));
        return nextToken_++;
    }
    void stopWatching(Token token) override { watchers_.erase(token); }
    void setShape(QWindow&, const std::optional<QRegion>& visibleRegion,
                  const std::optional<QRegion>& inputRegion) override
    {
        visible = visibleRegion;
        input = inputRegion;
        ++shapes;
    }

    bool isWatched() const { return !watchers_.empty(); }
    void setCompositing(bool on)
    {
        compositing = on;
        std::vector<std::function<void()>> calls;
        for (const auto& [token, watcher] : watchers_)
            calls.push_back(watcher);
        for (const auto& call : calls)
            call();
    }

    bool compositing = false;
    std::vector<QWindow*> applied;
    std::optional<QRegion> visible;
    std::optional<QRegion> input;
    int shapes = 0;

private:
    std::map<Token, std::function<void()>> watchers_;
    Token nextToken_ = 1;
};
