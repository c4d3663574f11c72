#include "platform/SystemMixSource.h"

#include "platform/PulseWait.h"

#include <QByteArray>

#include <pulse/pulseaudio.h>

#include <functional>

namespace {

constexpr pa_usec_t kServerTimeout = 2 * PA_USEC_PER_SEC;
constexpr pa_usec_t kRequestTimeout = 2 * PA_USEC_PER_SEC;
constexpr unsigned kHopsPerSecond = 30;

struct MonitorFormat {
    QString monitor;
    pa_sample_spec spec{};
    pa_channel_map map{};
};

// A libpulse threaded main loop on its own thread; every call into libpulse
// holds its lock, and the callbacks run on its thread with the lock held.
class PulseSystemMixSource final : public SystemMixSource {
public:
    explicit PulseSystemMixSource(QString serverAddress)
        : server_(std::move(serverAddress))
    {
    }

    ~PulseSystemMixSource() override
    {
        stop();
        if (!loop_)
            return;
        {
            Lock lock(loop_);
            dropContext();
        }
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }

    std::optional<QString> defaultMonitor(QString* problem) override
    {
        QString why;
        std::optional<MonitorFormat> found;
        if (ensureLoop(&why)) {
            Lock lock(loop_);
            if (ensureContext(&why))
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
        if (!ensureLoop(&why))
            return Failure{Step::connectServer, why};
        Lock lock(loop_);
        if (!ensureContext(&why))
            return Failure{Step::connectServer, why};
        const std::optional<MonitorFormat> format = querySource(monitor, &why);
        if (!format)
            return Failure{Step::findOutput, why};

        pa_sample_spec spec = format->spec;
        spec.format = PA_SAMPLE_FLOAT32NE;
        pa_channel_map map = format->map;
        if (!pa_sample_spec_valid(&spec) || !pa_channel_map_compatible(&map, &spec))
            pa_channel_map_init_auto(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);
        stream_ = pa_stream_new(context_, "Orvella system mix", &spec, &map);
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

        // One fragment per analysis hop: a wake-up 30 times a second, not hundreds.
        pa_buffer_attr attributes{};
        attributes.maxlength = std::uint32_t(-1);
        attributes.tlength = std::uint32_t(-1);
        attributes.prebuf = std::uint32_t(-1);
        attributes.minreq = std::uint32_t(-1);
        attributes.fragsize = std::uint32_t(pa_frame_size(&spec) * (spec.rate / kHopsPerSecond));
        // Never moved elsewhere: if the output goes, the stream fails rather
        // than being moved to some other source, such as a microphone.
        const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
        const QByteArray device = monitor.toUtf8();
        if (pa_stream_connect_record(stream_, device.constData(), &attributes, flags) < 0) {
            const QString text = errorText();
            dropStream();
            return Failure{Step::connectStream, text};
        }
        const bool settled = waitFor([this] {
            const pa_stream_state_t state = pa_stream_get_state(stream_);
            return state != PA_STREAM_CREATING && state != PA_STREAM_UNCONNECTED;
        }, kRequestTimeout);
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
        if (!loop_)
            return;
        // A callback never calls back in here; the guard keeps a stray one safe.
        if (pa_threaded_mainloop_in_thread(loop_)) {
            dropStream();
            return;
        }
        Lock lock(loop_);
        dropStream();
    }

    double nominalRate() const override { return rate_; }
    int channelCount() const override { return channels_; }

private:
    struct Lock {
        explicit Lock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
        ~Lock() { pa_threaded_mainloop_unlock(loop_); }
        pa_threaded_mainloop* loop_;
    };

    bool ensureLoop(QString* problem)
    {
        if (loop_)
            return true;
        loop_ = pa_threaded_mainloop_new();
        if (!loop_) {
            *problem = QStringLiteral("could not create the sound server loop");
            return false;
        }
        pa_threaded_mainloop_set_name(loop_, "orvella-pulse");
        if (pa_threaded_mainloop_start(loop_) < 0) {
            pa_threaded_mainloop_free(loop_);
            loop_ = nullptr;
            *problem = QStringLiteral("could not start the sound server loop");
            return false;
        }
        return true;
    }

    // Lock held. A connection that broke is dropped and made again.
    bool ensureContext(QString* problem)
    {
        if (context_ && pa_context_get_state(context_) == PA_CONTEXT_READY)
            return true;
        dropStream();
        dropContext();
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Orvella");
        if (!context_) {
            *problem = QStringLiteral("could not create a sound server context");
            return false;
        }
        pa_context_set_state_callback(context_, &PulseSystemMixSource::contextStateChanged, this);
        const QByteArray server = server_.toUtf8();
        // Never starts a sound server of its own.
        if (pa_context_connect(context_, server.isEmpty() ? nullptr : server.constData(), PA_CONTEXT_NOAUTOSPAWN,
                               nullptr) < 0) {
            *problem = errorText();
            dropContext();
            return false;
        }
        const bool settled = waitFor([this] {
            const pa_context_state_t state = pa_context_get_state(context_);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        }, kServerTimeout);
        if (!settled || pa_context_get_state(context_) != PA_CONTEXT_READY) {
            *problem = settled ? errorText() : QStringLiteral("the sound server did not answer in time");
            dropContext();
            return false;
        }
        return true;
    }

    // Lock held.
    std::optional<MonitorFormat> queryDefaultMonitor(QString* problem)
    {
        struct Answer {
            PulseSystemMixSource* self;
            bool done = false;
            QByteArray sink;
        } server{this, false, {}};
        pa_operation* op = pa_context_get_server_info(
            context_,
            [](pa_context*, const pa_server_info* info, void* data) {
                auto* answer = static_cast<Answer*>(data);
                if (info && info->default_sink_name)
                    answer->sink = info->default_sink_name;
                answer->done = true;
                pa_threaded_mainloop_signal(answer->self->loop_, 0);
            },
            &server);
        if (!finish(op, [&] { return server.done; })) {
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
            context_, server.sink.constData(),
            [](pa_context*, const pa_sink_info* info, int eol, void* data) {
                auto* answer = static_cast<SinkAnswer*>(data);
                if (info && info->monitor_source_name && !answer->format)
                    answer->format = MonitorFormat{QString::fromUtf8(info->monitor_source_name), info->sample_spec,
                                                   info->channel_map};
                if (eol != 0) {
                    answer->done = true;
                    pa_threaded_mainloop_signal(answer->self->loop_, 0);
                }
            },
            &sink);
        if (!finish(op, [&] { return sink.done; }) || !sink.format) {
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
            context_, wanted.constData(),
            [](pa_context*, const pa_source_info* info, int eol, void* data) {
                auto* answer = static_cast<Answer*>(data);
                if (info && !answer->format)
                    answer->format = MonitorFormat{QString::fromUtf8(info->name), info->sample_spec, info->channel_map};
                if (eol != 0) {
                    answer->done = true;
                    pa_threaded_mainloop_signal(answer->self->loop_, 0);
                }
            },
            &source);
        if (!finish(op, [&] { return source.done; }) || !source.format) {
            *problem = QStringLiteral("no source named %1").arg(name);
            return std::nullopt;
        }
        return source.format;
    }

    // Lock held: waits for an operation's answer, or gives up.
    bool finish(pa_operation* op, const std::function<bool()>& answered)
    {
        return PulseWait::finish(loop_, op, answered, kRequestTimeout);
    }

    // Lock held: waits on the loop's signal until the condition holds or the time is up.
    bool waitFor(const std::function<bool()>& condition, pa_usec_t timeout)
    {
        return PulseWait::until(loop_, condition, timeout);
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

    // Lock held.
    void dropContext()
    {
        if (!context_)
            return;
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }

    QString errorText() const
    {
        return QString::fromUtf8(pa_strerror(context_ ? pa_context_errno(context_) : PA_ERR_UNKNOWN));
    }

    void reportFailure(const QString& reason)
    {
        if (failureReported_ || !streamReady_ || !onFailure_)
            return;
        failureReported_ = true;
        onFailure_(reason);
    }

    static void contextStateChanged(pa_context* context, void* data)
    {
        auto* self = static_cast<PulseSystemMixSource*>(data);
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context)))
            self->reportFailure(QStringLiteral("lost the sound server: ") + self->errorText());
        pa_threaded_mainloop_signal(self->loop_, 0);
    }

    static void streamStateChanged(pa_stream* stream, void* data)
    {
        auto* self = static_cast<PulseSystemMixSource*>(data);
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
            self->reportFailure(QStringLiteral("the stream ended: ") + self->errorText());
        pa_threaded_mainloop_signal(self->loop_, 0);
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

    QString server_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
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
