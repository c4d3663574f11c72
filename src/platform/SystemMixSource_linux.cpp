#include "platform/SystemMixSource.h"

#include "platform/PulseConnection.h"

#include <QByteArray>

#include <pulse/pulseaudio.h>

#include <functional>

namespace {

constexpr unsigned kHopsPerSecond = 30;
constexpr unsigned kLatencyHops = 2;

struct MonitorFormat {
    QString monitor;
    pa_sample_spec spec{};
    pa_channel_map map{};
};

// Every call into libpulse holds the connection's lock; the callbacks run on
// its loop's thread with the lock held.
class PulseSystemMixSource final : public SystemMixSource {
public:
    explicit PulseSystemMixSource(QString serverAddress)
        : pulse_(std::move(serverAddress), "orvella-pulse")
    {
        PulseConnection::Lock lock(pulse_);
        pulse_.setStateHandler([this](pa_context_state_t state) { contextStateChanged(state); });
    }

    ~PulseSystemMixSource() override
    {
        stop();
        unwatchServer();
    }

    std::optional<QString> defaultMonitor(QString* problem) override
    {
        QString why;
        std::optional<MonitorFormat> found;
        {
            PulseConnection::Lock lock(pulse_);
            // A stream of a broken connection goes with it.
            if (!pulse_.isReady())
                dropStream();
            if (pulse_.connect(&why))
                found = queryDefaultMonitor(&why);
        }
        if (!found) {
            if (problem)
                *problem = why;
            return std::nullopt;
        }
        return found->monitor;
    }

    std::optional<Failure> start(const QString& monitor, BlockHandler onBlock, FailureHandler onFailure) override
    {
        stop();
        QString why;
        PulseConnection::Lock lock(pulse_);
        if (!pulse_.connect(&why))
            return Failure{Step::connectServer, why};
        const std::optional<MonitorFormat> format = querySource(monitor, &why);
        if (!format)
            return Failure{Step::findOutput, why};

        pa_sample_spec spec = format->spec;
        spec.format = PA_SAMPLE_FLOAT32NE;
        pa_channel_map map = format->map;
        if (!pa_sample_spec_valid(&spec) || !pa_channel_map_compatible(&map, &spec))
            pa_channel_map_init_auto(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);
        stream_ = pa_stream_new(pulse_.context(), "Orvella system mix", &spec, &map);
        if (!stream_)
            return Failure{Step::createStream, errorText()};
        channels_ = spec.channels;
        rate_ = spec.rate;
        onBlock_ = std::move(onBlock);
        onFailure_ = std::move(onFailure);
        failureReported_ = false;
        streamReady_ = false;
        pa_stream_set_state_callback(stream_, &PulseSystemMixSource::streamStateChanged, this);
        pa_stream_set_read_callback(stream_, &PulseSystemMixSource::streamReadable, this);

        // About two analysis hops of latency: blocks stay near a hop (never
        // tiny fragments), and the request stays above what a player asks of
        // the output, so listening to its monitor does not pull the output's
        // latency down and make the player wake more often.
        pa_buffer_attr attributes{};
        attributes.maxlength = std::uint32_t(-1);
        attributes.tlength = std::uint32_t(-1);
        attributes.prebuf = std::uint32_t(-1);
        attributes.minreq = std::uint32_t(-1);
        attributes.fragsize = std::uint32_t(pa_frame_size(&spec) * (spec.rate * kLatencyHops / kHopsPerSecond));
        // Never moved elsewhere: if the output goes, the stream fails rather
        // than being moved to some other source, such as a microphone.
        const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
        const QByteArray device = monitor.toUtf8();
        if (pa_stream_connect_record(stream_, device.constData(), &attributes, flags) < 0) {
            const QString text = errorText();
            dropStream();
            return Failure{Step::connectStream, text};
        }
        const bool settled = pulse_.waitUntil([this] {
            const pa_stream_state_t state = pa_stream_get_state(stream_);
            return state != PA_STREAM_CREATING && state != PA_STREAM_UNCONNECTED;
        });
        if (!settled || pa_stream_get_state(stream_) != PA_STREAM_READY) {
            const QString text = settled ? errorText() : QStringLiteral("timed out");
            dropStream();
            return Failure{Step::connectStream, text};
        }
        if (const pa_sample_spec* actual = pa_stream_get_sample_spec(stream_)) {
            rate_ = actual->rate;
            channels_ = actual->channels;
        }
        streamReady_ = true;
        return std::nullopt;
    }

    void stop() override
    {
        if (!pulse_.loop())
            return;
        // A callback never calls back in here; the guard keeps a stray one safe.
        if (pa_threaded_mainloop_in_thread(pulse_.loop())) {
            dropStream();
            return;
        }
        PulseConnection::Lock lock(pulse_);
        dropStream();
    }

    void watchServer(ReturnHandler onReturn) override
    {
        PulseConnection::Lock lock(pulse_);
        onReturn_ = std::move(onReturn);
        pulse_.connectWithoutWaiting();
    }

    void unwatchServer() override
    {
        PulseConnection::Lock lock(pulse_);
        onReturn_ = {};
    }

    double nominalRate() const override { return rate_; }
    int channelCount() const override { return channels_; }

private:
    // Lock held.
    std::optional<MonitorFormat> queryDefaultMonitor(QString* problem)
    {
        struct Answer {
            PulseSystemMixSource* self;
            bool done = false;
            QByteArray sink;
        } server{this, false, {}};
        pa_operation* op = pa_context_get_server_info(
            pulse_.context(),
            [](pa_context*, const pa_server_info* info, void* data) {
                auto* answer = static_cast<Answer*>(data);
                if (info && info->default_sink_name)
                    answer->sink = info->default_sink_name;
                answer->done = true;
                answer->self->pulse_.signal();
            },
            &server);
        if (!pulse_.finish(op, [&] { return server.done; })) {
            *problem = QStringLiteral("the sound server did not say its default output");
            return std::nullopt;
        }
        if (server.sink.isEmpty()) {
            *problem = QStringLiteral("no default output");
            return std::nullopt;
        }

        struct SinkAnswer {
            PulseSystemMixSource* self;
            bool done = false;
            std::optional<MonitorFormat> format;
        } sink{this, false, std::nullopt};
        op = pa_context_get_sink_info_by_name(
            pulse_.context(), server.sink.constData(),
            [](pa_context*, const pa_sink_info* info, int eol, void* data) {
                auto* answer = static_cast<SinkAnswer*>(data);
                if (info && info->monitor_source_name && !answer->format)
                    answer->format = MonitorFormat{QString::fromUtf8(info->monitor_source_name), info->sample_spec,
                                                   info->channel_map};
                if (eol != 0) {
                    answer->done = true;
                    answer->self->pulse_.signal();
                }
            },
            &sink);
        if (!pulse_.finish(op, [&] { return sink.done; }) || !sink.format) {
            *problem = QStringLiteral("the default output %1 has no monitor").arg(QString::fromUtf8(server.sink));
            return std::nullopt;
        }
        return sink.format;
    }

    // Lock held.
    std::optional<MonitorFormat> querySource(const QString& name, QString* problem)
    {
        struct Answer {
            PulseSystemMixSource* self;
            bool done = false;
            std::optional<MonitorFormat> format;
        } source{this, false, std::nullopt};
        const QByteArray wanted = name.toUtf8();
        pa_operation* op = pa_context_get_source_info_by_name(
            pulse_.context(), wanted.constData(),
            [](pa_context*, const pa_source_info* info, int eol, void* data) {
                auto* answer = static_cast<Answer*>(data);
                if (info && !answer->format)
                    answer->format = MonitorFormat{QString::fromUtf8(info->name), info->sample_spec, info->channel_map};
                if (eol != 0) {
                    answer->done = true;
                    answer->self->pulse_.signal();
                }
            },
            &source);
        if (!pulse_.finish(op, [&] { return source.done; }) || !source.format) {
            *problem = QStringLiteral("no source named %1").arg(name);
            return std::nullopt;
        }
        return source.format;
    }

    // Lock held.
    void dropStream()
    {
        onBlock_ = {};
        onFailure_ = {};
        streamReady_ = false;
        if (!stream_)
            return;
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)))
            pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
        rate_ = 0;
        channels_ = 0;
    }

    QString errorText() const { return pulse_.errorText(); }

    void reportFailure(const QString& reason)
    {
        if (failureReported_ || !streamReady_ || !onFailure_)
            return;
        failureReported_ = true;
        onFailure_(reason);
    }

    // Loop thread, lock held.
    void contextStateChanged(pa_context_state_t state)
    {
        if (!PA_CONTEXT_IS_GOOD(state))
            reportFailure(QStringLiteral("lost the sound server: ") + errorText());
        if (state == PA_CONTEXT_READY && onReturn_) {
            const ReturnHandler handler = std::move(onReturn_);
            onReturn_ = {};
            handler();
        }
    }

    static void streamStateChanged(pa_stream* stream, void* data)
    {
        auto* self = static_cast<PulseSystemMixSource*>(data);
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
            self->reportFailure(QStringLiteral("the stream ended: ") + self->errorText());
        self->pulse_.signal();
    }

    static void streamReadable(pa_stream* stream, size_t, void* data)
    {
        auto* self = static_cast<PulseSystemMixSource*>(data);
        while (pa_stream_readable_size(stream) > 0) {
            const void* samples = nullptr;
            size_t bytes = 0;
            if (pa_stream_peek(stream, &samples, &bytes) < 0 || bytes == 0)
                return;
            // A hole (no data but a length) is skipped.
            if (samples && self->onBlock_ && self->channels_ > 0)
                self->onBlock_(static_cast<const float*>(samples), bytes / sizeof(float), self->channels_);
            pa_stream_drop(stream);
        }
    }

    PulseConnection pulse_;
    pa_stream* stream_ = nullptr;
    ReturnHandler onReturn_;
    BlockHandler onBlock_;
    FailureHandler onFailure_;
    bool streamReady_ = false;
    bool failureReported_ = false;
    double rate_ = 0;
    int channels_ = 0;
};

} // namespace

std::unique_ptr<SystemMixSource> SystemMixSource::createPulse(const QString& serverAddress)
{
    return std::make_unique<PulseSystemMixSource>(serverAddress);
}
