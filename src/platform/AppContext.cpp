#include "platform/AppContext.h"

#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include <algorithm>

namespace {
AppContext* g_current = nullptr;
}

AppContext::Runtime AppContext::systemRuntime()
{
    Runtime runtime;
    runtime.clock = std::make_shared<SystemClock>();
    runtime.scheduler = std::make_unique<QtScheduler>();
    runtime.defaultsPath = UserDefaults::defaultPath();
    runtime.logPath = DebugLog::defaultPath();
    return runtime;
}

AppContext::AppContext(Runtime runtime)
    : clock_(std::move(runtime.clock))
    , scheduler_(std::move(runtime.scheduler))
    , log_(std::make_unique<DebugLog>(runtime.logPath, clock_))
    , defaults_(std::make_unique<UserDefaults>(runtime.defaultsPath, scheduler_.get()))
    , notifications_(std::make_unique<NotificationCenter>())
    , platform_(Platform::standins())
{
    assert(!g_current && "only one AppContext at a time");
    g_current = this;
    if (!defaults_->loadProblem().isEmpty()) {
        log_->append(QStringLiteral("Settings"),
                     QStringLiteral("could not read %1 (%2); kept it as %3 and %4")
                         .arg(defaults_->filePath(), defaults_->loadProblem(),
                              defaults_->keptAsidePath().isEmpty() ? QStringLiteral("it was, read-only")
                                                                   : defaults_->keptAsidePath(),
                              defaults_->loadKeptValues() ? QStringLiteral("kept the other values")
                                                          : QStringLiteral("started from defaults")));
    }
}

AppContext::~AppContext()
{
    // Owners may still reach each other while they go, newest first.
    while (!owners_.empty())
        owners_.pop_back();
    platform_.reset();
    log_->drain();
    if (g_current == this)
        g_current = nullptr;
}

AppContext& AppContext::current()
{
    assert(g_current && "no AppContext");
    return *g_current;
}

bool AppContext::exists() { return g_current != nullptr; }

void AppContext::setPlatform(std::unique_ptr<Platform> platform) { platform_ = std::move(platform); }

bool AppContext::constructing(std::type_index type) const
{
    return std::find(constructing_.begin(), constructing_.end(), type) != constructing_.end();
}
