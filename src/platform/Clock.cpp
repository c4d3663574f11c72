#include "platform/Clock.h"

#include <chrono>

double SystemClock::now() const
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

QDateTime SystemClock::wallNow() const { return QDateTime::currentDateTimeUtc(); }

ManualClock::ManualClock(QDateTime wallStart)
    : wallStart_(std::move(wallStart))
{}

double ManualClock::now() const
{
    std::lock_guard lock(mutex_);
    return monotonic_;
}

QDateTime ManualClock::wallNow() const
{
    std::lock_guard lock(mutex_);
    return wallStart_.addMSecs(qint64((monotonic_ - wallBase_) * 1000.0));
}

void ManualClock::advance(double seconds)
{
    std::lock_guard lock(mutex_);
    if (seconds > 0)
        monotonic_ += seconds;
}

void ManualClock::setWall(const QDateTime& wall)
{
    std::lock_guard lock(mutex_);
    wallStart_ = wall;
    wallBase_ = monotonic_;
}
