#pragma once

#include <QRegion>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QWindow;

// How a floating panel's window sits on the desktop: on every desktop,
// above the others, still given the keyboard by the window manager, and cut
// to its outline.
class PanelWindowHints {
public:
    // One live compositing watcher; never 0.
    using Token = std::uint64_t;

    virtual ~PanelWindowHints() = default;

    // Before the window is first shown.
    virtual void apply(QWindow& window) = 0;
    // Whether a compositing manager draws translucent windows now; without
    // one, transparent pixels show black.
    virtual bool isCompositing() = 0;
    // While held, onChange runs (on the GUI thread) when a compositing
    // manager starts or stops.
    virtual Token watchCompositing(std::function<void()> onChange) = 0;
    virtual void stopWatching(Token token) = 0;
    // Only `visible` of the window is drawn and only `input` takes the
    // pointer (device-independent window coordinates); none gives the whole
    // window back.
    virtual void setShape(QWindow& window, const std::optional<QRegion>& visible,
                          const std::optional<QRegion>& input) = 0;

    // EWMH hints and SHAPE regions on Qt's own X connection, the compositing
    // manager's selection watched over one of its own. Off X it does nothing.
    static std::unique_ptr<PanelWindowHints> createX11();
};

// Where the window manager takes no hints: nothing is applied, no compositor
// ever draws, and watchers never fire.
class StandinPanelWindowHints final : public PanelWindowHints {
public:
    void apply(QWindow&) override {}
    bool isCompositing() override { return false; }
    Token watchCompositing(std::function<void()>) override { return nextToken_++; }
    void stopWatching(Token) override {}
    void setShape(QWindow&, const std::optional<QRegion>&, const std::optional<QRegion>&) override {}

private:
    Token nextToken_ = 1;
};
