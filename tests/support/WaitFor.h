#pragma once

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <thread>

// For real processes and servers only: polls until the condition holds or the
// deadline passes. Unit tests use the manual scheduler instead.
inline bool waitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds deadline = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        QCoreApplication::processEvents();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
