#include "platform/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

TEST(SerialQueue, RunsBlocksOneAtATimeInOrderOffTheCallersThread)
{
    SerialQueue queue(QStringLiteral("com.quillfen.orvella.test"));
    std::vector<int> order;
    std::atomic<int> concurrent{0};
    std::atomic<bool> overlapped{false};
    bool onCaller = false;
    const auto caller = std::this_thread::get_id();
    for (int i = 0; i < 200; ++i)
        queue.async([&, i] {
            if (++concurrent > 1)
                overlapped = true;
            order.push_back(i);
            onCaller |= std::this_thread::get_id() == caller;
            --concurrent;
        });
    queue.drain();
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[size_t(i)], i);
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(onCaller);
}

TEST(SerialQueue, DestructionFinishesQueuedWork)
{
    std::atomic<int> done{0};
    {
        SerialQueue queue(QStringLiteral("q"));
        for (int i = 0; i < 50; ++i)
            queue.async([&done] { ++done; });
    }
    EXPECT_EQ(done, 50);
}

TEST(SerialQueue, ATimerRunsOnTheQueueBetweenBlocksAndNoRunStartsOnceStopped)
{
    SerialQueue queue(QStringLiteral("q"));
    std::mutex mutex;
    std::condition_variable changed;
    int stoppedRuns = 0;
    int witnessRuns = 0;
    std::atomic<bool> overlapped{false};
    std::atomic<int> concurrent{0};
    bool offQueue = false;
    auto await = [&](const std::function<bool()>& done) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), done);
    };
    auto exclusive = [&](const std::function<void()>& work) {
        if (++concurrent > 1)
            overlapped = true;
        work();
        --concurrent;
    };
    const SerialQueue::TimerId stopped = queue.startTimer(0.005, [&] {
        exclusive([&] {
            std::lock_guard lock(mutex);
            offQueue |= !queue.isCurrent();
            ++stoppedRuns;
        });
        changed.notify_all();
    });
    for (int i = 0; i < 50; ++i)
        queue.async([&] { exclusive([] {}); });
    ASSERT_TRUE(await([&] { return stoppedRuns >= 3; }));
    queue.stopTimer(stopped);
    queue.drain();
    const int runsAtStop = [&] {
        std::lock_guard lock(mutex);
        return stoppedRuns;
    }();
    // A second timer of the same period runs several times: had the first
    // still been there, it would have run too.
    const SerialQueue::TimerId witness = queue.startTimer(0.005, [&] {
        {
            std::lock_guard lock(mutex);
            ++witnessRuns;
        }
        changed.notify_all();
    });
    ASSERT_TRUE(await([&] { return witnessRuns >= 5; }));
    queue.stopTimer(witness);
    std::lock_guard lock(mutex);
    EXPECT_EQ(stoppedRuns, runsAtStop);
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(offQueue);
}
