#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

// What the default audio output plays: a record stream on its monitor. The
// caller drives it from the GUI thread; blocks and failures arrive on the
// source's own thread.
class SystemMixSource {
public:
    // The set-up steps, in order; a failure names the one that failed.
    enum class Step { connectServer, findOutput, createStream, connectStream };

    struct Failure {
        Step step;
        QString message;
    };

    // Interleaved 32-bit float frames: `count` floats, `channels` per frame.
    using BlockHandler = std::function<void(const float* samples, std::size_t count, int channels)>;
    // The stream or the server went away after a successful start.
    using FailureHandler = std::function<void(const QString& reason)>;
    // The sound server can be reached again.
    using ReturnHandler = std::function<void()>;

    virtual ~SystemMixSource() = default;

    // The name of the current default output's monitor; tells a changed
    // default output apart. Blocking, but bounded by a short time-out.
    virtual std::optional<QString> defaultMonitor(QString* problem = nullptr) = 0;
    // Opens the monitor and starts delivering blocks of about one 30 Hz hop.
    // Replaces a running stream. Nothing on success.
    virtual std::optional<Failure> start(const QString& monitor, BlockHandler onBlock, FailureHandler onFailure) = 0;
    // Synchronous: once it returns no handler runs any more. Safe to repeat.
    virtual void stop() = 0;
    // Without waiting, reaches for the sound server again when the source has
    // no connection to it; `onReturn` runs on the source's thread once a new
    // connection is ready (while one is up already, nothing runs). Replaces
    // an earlier handler.
    virtual void watchServer(ReturnHandler onReturn) = 0;
    // Once it returns, no return handler runs any more.
    virtual void unwatchServer() = 0;
    // The running stream's nominal rate in Hz (0 when none) and channel count.
    virtual double nominalRate() const = 0;
    virtual int channelCount() const = 0;

    static QString stepName(Step step)
    {
        switch (step) {
        case Step::connectServer:
            return QStringLiteral("connectServer");
        case Step::findOutput:
            return QStringLiteral("findOutput");
        case Step::createStream:
            return QStringLiteral("createStream");
        case Step::connectStream:
            return QStringLiteral("connectStream");
        }
        return {};
    }

    // The libpulse implementation (also serves PipeWire through pipewire-pulse).
    // An empty server address means the default one.
    static std::unique_ptr<SystemMixSource> createPulse(const QString& serverAddress = {});
};

// Where no sound server can be reached: there is never a monitor to open.
class StandinSystemMixSource final : public SystemMixSource {
public:
    std::optional<QString> defaultMonitor(QString* problem = nullptr) override
    {
        if (problem)
            *problem = QStringLiteral("no system mix source");
        return std::nullopt;
    }
    std::optional<Failure> start(const QString&, BlockHandler, FailureHandler) override
    {
        return Failure{Step::connectServer, QStringLiteral("no system mix source")};
    }
    void stop() override {}
    void watchServer(ReturnHandler) override {}
    void unwatchServer() override {}
    double nominalRate() const override { return 0; }
    int channelCount() const override { return 0; }
};
