#include "platform/Scheduler.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "support/TestContext.h"

#include <thread>

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct ManualTime : ::testing::Test {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ManualScheduler scheduler{clock};
    QObject owner;
    QStringList ran;
    auto note(const QString& what)
    {
        return [this, what] { ran << QStringLiteral("%1@%2").arg(what).arg(clock->now() - 1000.0); };
    }
};

TEST_F(ManualTime, RunsDelayedAndRepeatingWorkInTimeOrderAtTheirOwnTimes)
{
    scheduler.every(1.0, &owner, note(QStringLiteral("tick")));
    scheduler.after(2.5, &owner, note(QStringLiteral("late")));
    scheduler.after(0.5, &owner, note(QStringLiteral("early")));
    scheduler.after(2.0, &owner, note(QStringLiteral("tie")));
    scheduler.advance(3.0);
    // At 2.0 the tick was due before "tie" was scheduled, yet "tie" was
    // scheduled before the tick's second repeat: first come, first served.
    EXPECT_EQ(ran, (QStringList{"early@0.5", "tick@1", "tie@2", "tick@2", "late@2.5", "tick@3"}));
    EXPECT_DOUBLE_EQ(clock->now(), 1003.0);
}

TEST_F(ManualTime, NothingRunsBeforeItsTimeAndCancelledWorkNeverRuns)
{
    auto id = scheduler.after(1.0, &owner, note(QStringLiteral("cancelled")));
    scheduler.after(1.0, &owner, note(QStringLiteral("kept")));
    scheduler.advance(0.999);
    EXPECT_TRUE(ran.isEmpty());
    scheduler.cancel(id);
    scheduler.cancel(id); // a stale id is harmless
    scheduler.advance(0.001);
    EXPECT_EQ(ran, QStringList{"kept@1"});
}

TEST_F(ManualTime, WorkScheduledByWorkRunsInTheSameAdvanceWhenDue)
{
    scheduler.after(1.0, &owner, [this] { scheduler.after(0.5, &owner, note(QStringLiteral("chained"))); });
    scheduler.advance(2.0);
    EXPECT_EQ(ran, QStringList{"chained@1.5"});
}

TEST_F(ManualTime, WorkOfADestroyedOwnerIsDropped)
{
    auto doomed = std::make_unique<QObject>();
    scheduler.every(1.0, doomed.get(), note(QStringLiteral("repeat")));
    scheduler.advance(1.0);
    doomed.reset();
    scheduler.advance(5.0);
    EXPECT_EQ(ran, QStringList{"repeat@1"});
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(ManualTime, ScheduledTaskCancelsWhenItGoes)
{
    {
        ScheduledTask task(&scheduler, scheduler.every(1.0, &owner, note(QStringLiteral("t"))));
        EXPECT_TRUE(task.isActive());
        scheduler.advance(1.0);
    }
    scheduler.advance(3.0);
    EXPECT_EQ(ran, QStringList{"t@1"});
}

TEST_F(ManualTime, WallClockMovesWithTheMonotonicClock)
{
    const QDateTime start = clock->wallNow();
    clock->advance(61.5);
    EXPECT_EQ(start.msecsTo(clock->wallNow()), 61500);
    clock->advance(-5); // time never runs backwards
    EXPECT_EQ(start.msecsTo(clock->wallNow()), 61500);
}

TEST(MainQueue, DispatchToADestroyedOwnerDoesNothing)
{
    TestContext test;
    int calls = 0;
    auto owner = std::make_unique<QObject>();
    QObject kept;
    dispatchMain(owner.get(), [&calls] { ++calls; });
    dispatchMain(&kept, [&calls] { calls += 10; });
    owner.reset();
    TestContext::flushMainQueue();
    EXPECT_EQ(calls, 10);
}

TEST(MainQueue, WorkFromAnotherThreadRunsOnTheOwnersThread)
{
    TestContext test;
    QObject owner;
    std::thread::id ranOn;
    std::thread worker([&] { dispatchMain(&owner, [&ranOn] { ranOn = std::this_thread::get_id(); }); });
    worker.join();
    TestContext::flushMainQueue();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

} // namespace
