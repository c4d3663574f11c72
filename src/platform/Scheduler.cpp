#include "platform/Scheduler.h"

#include "platform/Clock.h"
#include "platform/SerialQueue.h"

#include <QTimer>

#include <cmath>
#include <limits>

namespace {
int toMilliseconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    const double ms = std::round(seconds * 1000.0);
    return ms > double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(ms);
}
} // namespace

ScheduledTask& ScheduledTask::operator=(ScheduledTask&& other) noexcept
{
    if (this != &other) {
        cancel();
        scheduler_ = other.scheduler_;
        id_ = other.id_;
        other.scheduler_ = nullptr;
        other.id_ = 0;
    }
    return *this;
}

void ScheduledTask::cancel()
{
    if (scheduler_)
        scheduler_->cancel(id_);
    scheduler_ = nullptr;
    id_ = 0;
}

QtScheduler::~QtScheduler()
{
    // Queue timers end with their queues, which their owners hold.
    for (auto& [id, timer] : timers_)
        delete timer.data();
}

Scheduler::TaskId QtScheduler::everyOn(SerialQueue& queue, double seconds, std::function<void()> work)
{
    const TaskId id = nextId_++;
    queueTimers_[id] = {&queue, queue.startTimer(seconds, std::move(work))};
    return id;
}

Scheduler::TaskId QtScheduler::after(double seconds, QObject* owner, std::function<void()> work)
{
    return start(seconds, false, owner, std::move(work));
}

Scheduler::TaskId QtScheduler::every(double seconds, QObject* owner, std::function<void()> work)
{
    return start(seconds, true, owner, std::move(work));
}

Scheduler::TaskId QtScheduler::start(double seconds, bool repeating, QObject* owner, std::function<void()> work)
{
    const TaskId id = nextId_++;
    // Parenting the timer to the owner drops the work together with it.
    auto* timer = new QTimer(owner);
    timer->setSingleShot(!repeating);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, repeating, work = std::move(work)] {
        if (!repeating) {
            auto it = timers_.find(id);
            if (it != timers_.end()) {
                it->second->deleteLater();
                timers_.erase(it);
            }
        }
        work();
    });
    timers_[id] = timer;
    timer->start(toMilliseconds(seconds));
    return id;
}

void QtScheduler::cancel(TaskId id)
{
    if (auto queued = queueTimers_.find(id); queued != queueTimers_.end()) {
        queued->second.first->stopTimer(queued->second.second);
        queueTimers_.erase(queued);
        return;
    }
    auto it = timers_.find(id);
    if (it == timers_.end())
        return;
    if (it->second) {
        it->second->stop();
        it->second->deleteLater();
    }
    timers_.erase(it);
}

bool QtScheduler::isScheduled(TaskId id) const
{
    if (queueTimers_.count(id))
        return true;
    auto it = timers_.find(id);
    return it != timers_.end() && it->second && it->second->isActive();
}

ManualScheduler::ManualScheduler(std::shared_ptr<ManualClock> clock)
    : clock_(std::move(clock))
{}

Scheduler::TaskId ManualScheduler::add(double seconds, double interval, QObject* owner, std::function<void()> work)
{
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    const TaskId id = nextId_++;
    tasks_[id] = Task{clock_->now() + seconds, interval, nextOrder_++, owner, owner != nullptr, std::move(work)};
    return id;
}

Scheduler::TaskId ManualScheduler::after(double seconds, QObject* owner, std::function<void()> work)
{
    return add(seconds, 0, owner, std::move(work));
}

Scheduler::TaskId ManualScheduler::every(double seconds, QObject* owner, std::function<void()> work)
{
    // A repeat of zero would never let time move on.
    const double interval = std::isfinite(seconds) && seconds > 0.001 ? seconds : 0.001;
    return add(interval, interval, owner, std::move(work));
}

Scheduler::TaskId ManualScheduler::everyOn(SerialQueue& queue, double seconds, std::function<void()> work)
{
    return every(seconds, nullptr, [&queue, work = std::move(work)] { queue.async(work); });
}

void ManualScheduler::cancel(TaskId id) { tasks_.erase(id); }

bool ManualScheduler::isScheduled(TaskId id) const
{
    auto it = tasks_.find(id);
    return it != tasks_.end() && (!it->second.hadOwner || it->second.owner);
}

int ManualScheduler::pendingCount() const
{
    int n = 0;
    for (const auto& [id, task] : tasks_)
        if (!task.hadOwner || task.owner)
            ++n;
    return n;
}

void ManualScheduler::advance(double seconds)
{
    const double target = clock_->now() + (std::isfinite(seconds) && seconds > 0 ? seconds : 0);
    for (;;) {
        // Pick the earliest due task; ties go to the one scheduled first.
        auto best = tasks_.end();
        for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
            if (it->second.due > target + 1e-9)
                continue;
            if (best == tasks_.end() || it->second.due < best->second.due - 1e-12
                || (std::abs(it->second.due - best->second.due) <= 1e-12 && it->second.order < best->second.order))
                best = it;
        }
        if (best == tasks_.end())
            break;
        const TaskId id = best->first;
        Task& task = best->second;
        if (task.due > clock_->now())
            clock_->advance(task.due - clock_->now());
        if (task.hadOwner && !task.owner) {
            tasks_.erase(best);
            continue;
        }
        std::function<void()> work = task.work;
        if (task.interval > 0) {
            task.due += task.interval;
            task.order = nextOrder_++;
        } else {
            tasks_.erase(best);
        }
        work();
        (void)id;
        if (betweenTasks_)
            betweenTasks_();
    }
    if (target > clock_->now())
        clock_->advance(target - clock_->now());
}
