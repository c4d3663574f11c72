#include "support/FakeSystemMixSource.h"

std::optional<QString> FakeSystemMixSource::defaultMonitor(QString* problem)
{
    std::lock_guard lock(mutex_);
    if (serverGone_ && !serverBack_) {
        if (problem)
            *problem = QStringLiteral("no sound server");
        return std::nullopt;
    }
    if (!monitor_ && problem)
        *problem = QStringLiteral("no default output");
    return monitor_;
}

std::optional<SystemMixSource::Failure> FakeSystemMixSource::start(const QString& monitor, BlockHandler onBlock,
                                                                   FailureHandler onFailure)
{
    std::lock_guard lock(mutex_);
    ++starts_;
    running_ = false;
    onBlock_ = {};
    onFailure_ = {};
    if (serverGone_ && !serverBack_)
        return Failure{Step::connectServer, QStringLiteral("no sound server")};
    if (failAt_)
        return Failure{*failAt_, QStringLiteral("fake failure at ") + stepName(*failAt_)};
    running_ = true;
    startedMonitor_ = monitor;
    onBlock_ = std::move(onBlock);
    onFailure_ = std::move(onFailure);
    return std::nullopt;
}

void FakeSystemMixSource::stop()
{
    std::lock_guard lock(mutex_);
    ++stops_;
    running_ = false;
    onBlock_ = {};
    onFailure_ = {};
}

void FakeSystemMixSource::watchServer(ReturnHandler onReturn)
{
    ReturnHandler returned;
    {
        std::lock_guard lock(mutex_);
        ++watches_;
        onReturn_ = std::move(onReturn);
        if (serverGone_ && serverBack_) {
            serverGone_ = serverBack_ = false;
            returned = std::move(onReturn_);
            onReturn_ = {};
        }
    }
    if (returned)
        returned();
}

void FakeSystemMixSource::unwatchServer()
{
    std::lock_guard lock(mutex_);
    onReturn_ = {};
}

void FakeSystemMixSource::loseServer()
{
    FailureHandler onFailure;
    {
        std::lock_guard lock(mutex_);
        serverGone_ = true;
        serverBack_ = false;
        if (running_)
            onFailure = onFailure_;
    }
    if (onFailure)
        onFailure(QStringLiteral("lost the sound server"));
}

void FakeSystemMixSource::serverReturns()
{
    std::lock_guard lock(mutex_);
    serverBack_ = true;
}

int FakeSystemMixSource::watchCount() const
{
    std::lock_guard lock(mutex_);
    return watches_;
}

bool FakeSystemMixSource::isWatching() const
{
    std::lock_guard lock(mutex_);
    return bool(onReturn_);
}

double FakeSystemMixSource::nominalRate() const
{
    std::lock_guard lock(mutex_);
    return running_ ? rate_ : 0.0;
}

int FakeSystemMixSource::channelCount() const
{
    std::lock_guard lock(mutex_);
    return running_ ? channels_ : 0;
}

void FakeSystemMixSource::setMonitor(std::optional<QString> monitor)
{
    std::lock_guard lock(mutex_);
    monitor_ = std::move(monitor);
}

void FakeSystemMixSource::setFormat(double rate, int channels)
{
    std::lock_guard lock(mutex_);
    rate_ = rate;
    channels_ = channels;
}

void FakeSystemMixSource::failAt(std::optional<Step> step)
{
    std::lock_guard lock(mutex_);
    failAt_ = step;
}

bool FakeSystemMixSource::feed(const std::vector<float>& interleaved)
{
    // Held across the call, as a real source holds its loop: stop() waits.
    std::lock_guard lock(mutex_);
    if (!running_ || !onBlock_)
        return false;
    onBlock_(interleaved.data(), interleaved.size(), channels_);
    return true;
}

bool FakeSystemMixSource::breakStream(const QString& reason)
{
    std::lock_guard lock(mutex_);
    if (!running_ || !onFailure_)
        return false;
    onFailure_(reason);
    return true;
}

bool FakeSystemMixSource::isRunning() const
{
    std::lock_guard lock(mutex_);
    return running_;
}

int FakeSystemMixSource::startCount() const
{
    std::lock_guard lock(mutex_);
    return starts_;
}

int FakeSystemMixSource::stopCount() const
{
    std::lock_guard lock(mutex_);
    return stops_;
}

QString FakeSystemMixSource::startedMonitor() const
{
    std::lock_guard lock(mutex_);
    return startedMonitor_;
}
