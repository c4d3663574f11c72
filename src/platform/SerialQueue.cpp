#include "platform/SerialQueue.h"

#include <pthread.h>

#include <algorithm>

SerialQueue::SerialQueue(QString label)
    : label_(std::move(label))
{
    thread_ = std::thread([this] { run(); });
    // Thread names are limited to 15 bytes; keep the distinctive tail.
    const QByteArray name = label_.toUtf8().right(15);
    pthread_setname_np(thread_.native_handle(), name.constData());
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void SerialQueue::async(std::function<void()> work)
{
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }
    wake_.notify_one();
}

void SerialQueue::drain()
{
    if (isCurrent())
        return;
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

SerialQueue::TimerId SerialQueue::startTimer(double seconds, std::function<void()> work)
{
    using namespace std::chrono;
    const auto interval = duration_cast<steady_clock::duration>(duration<double>(std::max(seconds, 0.001)));
    TimerId id = 0;
    {
        std::lock_guard lock(mutex_);
        id = nextTimer_++;
        timers_.push_back(Timer{id, interval, steady_clock::now() + interval, std::move(work)});
    }
    wake_.notify_one();
    return id;
}

void SerialQueue::stopTimer(TimerId id)
{
    std::lock_guard lock(mutex_);
    std::erase_if(timers_, [id](const Timer& timer) { return timer.id == id; });
}

void SerialQueue::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        std::function<void()> work;
        if (!queue_.empty()) {
            work = std::move(queue_.front());
            queue_.pop_front();
        } else if (stopping_) {
            return;
        } else if (timers_.empty()) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty() || !timers_.empty(); });
            continue;
        } else {
            auto next = std::min_element(timers_.begin(), timers_.end(),
                                         [](const Timer& a, const Timer& b) { return a.due < b.due; });
            const TimePoint now = std::chrono::steady_clock::now();
            if (now < next->due) {
                // Woken early by new work, a new timer or a stop: look again.
                wake_.wait_until(lock, next->due);
                continue;
            }
            work = next->work;
            next->due += next->interval;
            if (next->due <= now)
                next->due = now + next->interval;
        }
        busy_ = true;
        lock.unlock();
        work();
        lock.lock();
        busy_ = false;
        if (queue_.empty())
            idle_.notify_all();
    }
}
