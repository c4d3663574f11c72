#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class Clock;
class QTimer;
class ManualClock;
class SerialQueue;

// Every delay and repeat of the program goes through a Scheduler. Work runs
// on the GUI thread and is tied to an owner: once the owner is destroyed the
// work is dropped. Ids are never reused, so cancelling a stale id is harmless.
class Scheduler {
public:
    using TaskId = std::uint64_t;

    virtual ~Scheduler() = default;

    virtual TaskId after(double seconds, QObject* owner, std::function<void()> work) = 0;
    virtual TaskId every(double seconds, QObject* owner, std::function<void()> work) = 0;
    // Repeats `work` on `queue`'s own thread, so that nothing wakes the GUI
    // thread for it. Cancel it before the queue goes.
    virtual TaskId everyOn(SerialQueue& queue, double seconds, std::function<void()> work) = 0;
    virtual void cancel(TaskId id) = 0;
    virtual bool isScheduled(TaskId id) const = 0;
};

// Cancels its task when it goes out of scope or is reassigned.
class ScheduledTask {
public:
    ScheduledTask() = default;
    ScheduledTask(Scheduler* scheduler, Scheduler::TaskId id)
        : scheduler_(scheduler)
        , id_(id)
    {}
    ScheduledTask(const ScheduledTask&) = delete;
    ScheduledTask& operator=(const ScheduledTask&) = delete;
    ScheduledTask(ScheduledTask&& other) noexcept { *this = std::move(other); }
    ScheduledTask& operator=(ScheduledTask&& other) noexcept;
    ~ScheduledTask() { cancel(); }

    void cancel();
    bool isActive() const { return scheduler_ && scheduler_->isScheduled(id_); }

private:
    Scheduler* scheduler_ = nullptr;
    Scheduler::TaskId id_ = 0;
};

// QTimer-backed; used by the program.
class QtScheduler final : public Scheduler {
public:
    ~QtScheduler() override;
    TaskId after(double seconds, QObject* owner, std::function<void()> work) override;
    TaskId every(double seconds, QObject* owner, std::function<void()> work) override;
    TaskId everyOn(SerialQueue& queue, double seconds, std::function<void()> work) override;
    void cancel(TaskId id) override;
    bool isScheduled(TaskId id) const override;

private:
    TaskId start(double seconds, bool repeating, QObject* owner, std::function<void()> work);
    TaskId nextId_ = 1;
    std::map<TaskId, QPointer<QTimer>> timers_;
    std::map<TaskId, std::pair<SerialQueue*, std::uint64_t>> queueTimers_;
};

// Runs work only when the test advances time. Tasks due at the same instant
// run in the order they were scheduled.
class ManualScheduler final : public Scheduler {
public:
    explicit ManualScheduler(std::shared_ptr<ManualClock> clock);

    TaskId after(double seconds, QObject* owner, std::function<void()> work) override;
    TaskId every(double seconds, QObject* owner, std::function<void()> work) override;
    // Each repeat falls due on the manual clock and hands the work to the
    // queue.
    TaskId everyOn(SerialQueue& queue, double seconds, std::function<void()> work) override;
    void cancel(TaskId id) override;
    bool isScheduled(TaskId id) const override;

    // Moves the clock forward, running every task that falls due on the way
    // at its own time.
    void advance(double seconds);
    // Runs what is due now, without moving the clock.
    void runDue() { advance(0); }
    int pendingCount() const;
    // Runs between two tasks, so that work a task hands to the main queue
    // lands before the next task is due (tests flush the Qt queue here).
    void setBetweenTasks(std::function<void()> hook) { betweenTasks_ = std::move(hook); }

private:
    struct Task {
        double due;
        double interval; // 0 for one-shot
        std::uint64_t order;
        QPointer<QObject> owner;
        bool hadOwner;
        std::function<void()> work;
    };
    TaskId add(double seconds, double interval, QObject* owner, std::function<void()> work);

    std::shared_ptr<ManualClock> clock_;
    std::map<TaskId, Task> tasks_;
    TaskId nextId_ = 1;
    std::uint64_t nextOrder_ = 1;
    std::function<void()> betweenTasks_;
};
