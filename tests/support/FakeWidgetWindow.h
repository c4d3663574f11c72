#pragma once

#include "panels/AbstractWidgetWindow.h"
#include "panels/WidgetManager.h"

#include <QList>
#include <QRectF>

#include <memory>
#include <optional>

// Records what the widget manager asks of its window. The factory below
// keeps a journal that outlives each window, so a test can see a window's
// last state after the manager has dropped it.
struct FakeWidgetWindowJournal {
    struct Entry {
        NowPlayingService* service = nullptr;
        std::optional<bool> alwaysOnTop;
        int orderedFront = 0;
        bool closed = false;
        bool alive = true;
        QList<QRectF> frames;
    };
    QList<Entry> windows;

    int alive() const
    {
        int count = 0;
        for (const Entry& e : windows)
            count += e.alive ? 1 : 0;
        return count;
    }
};

class FakeWidgetWindow final : public AbstractWidgetWindow {
public:
    FakeWidgetWindow(std::shared_ptr<FakeWidgetWindowJournal> journal, qsizetype index)
        : journal_(std::move(journal))
        , index_(index)
    {}
    ~FakeWidgetWindow() override { entry().alive = false; }

    void applyAlwaysOnTop(bool on) override { entry().alwaysOnTop = on; }
    void orderFront() override { ++entry().orderedFront; }
    void close() override { entry().closed = true; }
    void setFrameAnimated(const QRectF& frame) override { entry().frames.append(frame); }

    FakeWidgetWindowJournal::Entry& entry() { return journal_->windows[index_]; }

    // A factory for WidgetManager that makes fakes writing to `journal`.
    static WidgetManager::WindowFactory factory(std::shared_ptr<FakeWidgetWindowJournal> journal)
    {
        return [journal](NowPlayingService& service) -> std::unique_ptr<AbstractWidgetWindow> {
            FakeWidgetWindowJournal::Entry entry;
            entry.service = &service;
            journal->windows.append(entry);
            return std::make_unique<FakeWidgetWindow>(journal, journal->windows.size() - 1);
        };
    }

private:
    std::shared_ptr<FakeWidgetWindowJournal> journal_;
    qsizetype index_;
};
