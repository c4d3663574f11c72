#include "platform/AudioOutputDevices.h"

#include "platform/MainQueue.h"
#include "platform/PulseWait.h"

#include <QByteArray>

#include <pulse/pulseaudio.h>

#include <functional>

namespace {

constexpr pa_usec_t kServerTimeout = 2 * PA_USEC_PER_SEC;
constexpr pa_usec_t kRequestTimeout = 2 * PA_USEC_PER_SEC;

// A libpulse threaded main loop on its own thread; every call into libpulse
// holds its lock, and the callbacks run on its thread with the lock held.
class PulseAudioOutputDevices final : public AudioOutputDevices {
public:
    explicit PulseAudioOutputDevices(QString serverAddress)
        : server_(std::move(serverAddress))
    {
    }

    ~PulseAudioOutputDevices() override
    {
        if (!loop_)
            return;
        {
            Lock lock(loop_);
            dropContext();
        }
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }

    std::optional<QList<Sink>> sinks() override
    {
        if (!ensureLoop())
            return std::nullopt;
        Lock lock(loop_);
        if (!ensureContext())
            return std::nullopt;
        struct Answer {
            PulseAudioOutputDevices* self;
            bool done = false;
            bool failed = false;
            QList<Sink> sinks;
        } answer{this, false, false, {}};
        pa_operation* op = pa_context_get_sink_info_list(
            context_,
            [](pa_context*, const pa_sink_info* info, int eol, void* data) {
                auto* a = static_cast<Answer*>(data);
                if (info && eol == 0)
                    a->sinks.append(Sink{info->index, QString::fromUtf8(info->name ? info->name : ""),
                                         QString::fromUtf8(info->description ? info->description : "")});
                if (eol != 0) {
                    // A negative end marks a failed listing.
                    a->done = eol > 0;
                    a->failed = eol < 0;
                    pa_threaded_mainloop_signal(a->self->loop_, 0);
                }
            },
            &answer);
        if (!finish(op, [&] { return answer.done || answer.failed; }) || !answer.done)
            return std::nullopt;
        return answer.sinks;
    }

    std::optional<QString> defaultSinkName() override
    {
        if (!ensureLoop())
            return std::nullopt;
        Lock lock(loop_);
        if (!ensureContext())
            return std::nullopt;
        struct Answer {
            PulseAudioOutputDevices* self;
            bool done = false;
            std::optional<QString> sink;
        } answer{this, false, std::nullopt};
        pa_operation* op = pa_context_get_server_info(
            context_,
            [](pa_context*, const pa_server_info* info, void* data) {
                auto* a = static_cast<Answer*>(data);
                if (info && info->default_sink_name && *info->default_sink_name)
                    a->sink = QString::fromUtf8(info->default_sink_name);
                a->done = true;
                pa_threaded_mainloop_signal(a->self->loop_, 0);
            },
            &answer);
        if (!finish(op, [&] { return answer.done; }))
            return std::nullopt;
        return answer.sink;
    }

    bool setDefaultSink(const QString& name) override
    {
        if (name.isEmpty() || !ensureLoop())
            return false;
        Lock lock(loop_);
        if (!ensureContext())
            return false;
        struct Answer {
            PulseAudioOutputDevices* self;
            bool done = false;
            bool success = false;
        } answer{this, false, false};
        const QByteArray wanted = name.toUtf8();
        pa_operation* op = pa_context_set_default_sink(
            context_, wanted.constData(),
            [](pa_context*, int success, void* data) {
                auto* a = static_cast<Answer*>(data);
                a->success = success != 0;
                a->done = true;
                pa_threaded_mainloop_signal(a->self->loop_, 0);
            },
            &answer);
        return finish(op, [&] { return answer.done; }) && answer.success;
    }

private:
    struct Lock {
        explicit Lock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
        ~Lock() { pa_threaded_mainloop_unlock(loop_); }
        pa_threaded_mainloop* loop_;
    };

    bool ensureLoop()
    {
        if (loop_)
            return true;
        loop_ = pa_threaded_mainloop_new();
        if (!loop_)
            return false;
        pa_threaded_mainloop_set_name(loop_, "orvella-outputs");
        if (pa_threaded_mainloop_start(loop_) < 0) {
            pa_threaded_mainloop_free(loop_);
            loop_ = nullptr;
            return false;
        }
        return true;
    }

    // Lock held. A connection that broke is dropped and made again.
    bool ensureContext()
    {
        if (context_ && pa_context_get_state(context_) == PA_CONTEXT_READY)
            return true;
        dropContext();
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Orvella");
        if (!context_)
            return false;
        pa_context_set_state_callback(context_, &PulseAudioOutputDevices::contextStateChanged, this);
        const QByteArray server = server_.toUtf8();
        // Never starts a sound server of its own.
        if (pa_context_connect(context_, server.isEmpty() ? nullptr : server.constData(), PA_CONTEXT_NOAUTOSPAWN,
                               nullptr) < 0) {
            dropContext();
            return false;
        }
        const bool settled = waitFor([this] {
            const pa_context_state_t state = pa_context_get_state(context_);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        }, kServerTimeout);
        if (!settled || pa_context_get_state(context_) != PA_CONTEXT_READY) {
            dropContext();
            return false;
        }
        pa_context_set_subscribe_callback(context_, &PulseAudioOutputDevices::serverEvent, this);
        // Fire and forget: a refused subscription only means no notices.
        if (pa_operation* op = pa_context_subscribe(
                context_, pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER), nullptr,
                nullptr))
            pa_operation_unref(op);
        return true;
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

    // Lock held; afterwards no callback of the old context runs.
    void dropContext()
    {
        if (!context_)
            return;
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_set_subscribe_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }

    static void contextStateChanged(pa_context*, void* data)
    {
        auto* self = static_cast<PulseAudioOutputDevices*>(data);
        pa_threaded_mainloop_signal(self->loop_, 0);
    }

    static void serverEvent(pa_context*, pa_subscription_event_type_t, std::uint32_t, void* data)
    {
        auto* self = static_cast<PulseAudioOutputDevices*>(data);
        dispatchMain(self, [self] { Q_EMIT self->devicesChanged(); });
    }

    QString server_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
};

} // namespace

std::unique_ptr<AudioOutputDevices> AudioOutputDevices::createPulse(const QString& serverAddress)
{
    return std::make_unique<PulseAudioOutputDevices>(serverAddress);
}
