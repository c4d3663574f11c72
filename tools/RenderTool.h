#pragma once

// What the render tools share: the platform they draw on, a clock that
// stands still, and how they complain.
#include "platform/AppContext.h"

#include <QString>

#include <cstdio>
#include <memory>

namespace RenderTool {

// Before the QApplication: offscreen, unless QT_QPA_PLATFORM names another.
inline void preferOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The complaint on stderr, and the exit status that goes with it.
inline int fail(const char* tool, const QString& message)
{
    std::fprintf(stderr, "%s: %s\n", tool, qPrintable(message));
    return 2;
}

// Time stands still unless the tool moves it, so a render is repeatable.
inline AppContext::Runtime stillRuntime(const QString& folder)
{
    auto clock = std::make_shared<ManualClock>();
    AppContext::Runtime runtime;
    runtime.scheduler = std::make_unique<ManualScheduler>(clock);
    runtime.clock = clock;
    runtime.defaultsPath = folder + QStringLiteral("/settings.json");
    runtime.logPath = folder + QStringLiteral("/debug.log");
    return runtime;
}

} // namespace RenderTool
