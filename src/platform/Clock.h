#pragma once

#include <QDateTime>

#include <atomic>
#include <mutex>

// Every "now" of the program comes from here, so tests can hold time still.
// now() is monotonic seconds for windows and durations; wallNow() is for
// dates and log stamps. Both are safe to call from any thread.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
    virtual QDateTime wallNow() const = 0;
};

class SystemClock final : public Clock {
public:
    double now() const override;
    QDateTime wallNow() const override;
};

// Moves only when told to; the manual scheduler advances it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime wallStart = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));

    double now() const override;
    QDateTime wallNow() const override;

    void advance(double seconds);
    void setWall(const QDateTime& wall);

private:
    mutable std::mutex mutex_;
    double monotonic_ = 1000.0;
    QDateTime wallStart_;
    double wallBase_ = 1000.0;
};
