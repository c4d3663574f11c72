#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A named worker thread that runs blocks one at a time, in order.
class SerialQueue {
public:
    explicit SerialQueue(QString label);
    ~SerialQueue(); // finishes what is queued, then joins

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const QString& label() const { return label_; }
    void async(std::function<void()> work);
    // Blocks until everything queued before the call has run.
    void drain();
    bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

    // A repeating timer on the queue's own thread: `work` runs there every
    // `seconds` on the steady clock, between blocks, without a turn of any
    // other thread. Runs missed while the queue was busy are not made up.
    using TimerId = std::uint64_t;
    TimerId startTimer(double seconds, std::function<void()> work);
    // A run already under way finishes; no run starts after this returns.
    void stopTimer(TimerId id);

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Timer {
        TimerId id;
        std::chrono::steady_clock::duration interval;
        TimePoint due;
        std::function<void()> work;
    };
    void run();

    QString label_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> queue_;
    std::vector<Timer> timers_;
    TimerId nextTimer_ = 1;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};
