#pragma once

#include "platform/SystemMixSource.h"

#include <QStringList>

#include <mutex>
#include <vector>

// A system mix that tests feed by hand. Thread-safe: feed() may run on any
// thread, and once stop() returns no handler is called any more.
class FakeSystemMixSource final : public SystemMixSource {
public:
    std::optional<QString> defaultMonitor(QString* problem = nullptr) override;
    std::optional<Failure> start(const QString& monitor, BlockHandler onBlock, FailureHandler onFailure) override;
    void stop() override;
    void watchServer(ReturnHandler onReturn) override;
    void unwatchServer() override;
    double nominalRate() const override;
    int channelCount() const override;

    // What the next calls see.
    void setMonitor(std::optional<QString> monitor);
    void setFormat(double rate, int channels);
    void failAt(std::optional<Step> step);

    // Delivers one block as the capture thread would; false when not running.
    bool feed(const std::vector<float>& interleaved);
    // The stream breaks; false when not running.
    bool breakStream(const QString& reason);
    // The sound server goes: a running stream breaks, and set-ups fail at
    // connecting until it is back. It counts as back at the next watch call.
    void loseServer();
    void serverReturns();

    bool isRunning() const;
    int startCount() const;
    int stopCount() const;
    int watchCount() const;
    bool isWatching() const;
    QString startedMonitor() const;

private:
    mutable std::mutex mutex_;
    std::optional<QString> monitor_ = QStringLiteral("fake_sink.monitor");
    double rate_ = 48000;
    int channels_ = 2;
    std::optional<Step> failAt_;
    bool running_ = false;
    BlockHandler onBlock_;
    FailureHandler onFailure_;
    ReturnHandler onReturn_;
    bool serverGone_ = false;
    bool serverBack_ = false;
    int watches_ = 0;
    int starts_ = 0;
    int stops_ = 0;
    QString startedMonitor_;
};
