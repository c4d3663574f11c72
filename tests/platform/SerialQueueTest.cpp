#include "platform/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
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
