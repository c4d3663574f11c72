#include "platform/AudioOutputDevices.h"

#include "platform/MainQueue.h"
#include "platform/PulseConnection.h"

#include <QByteArray>

#include <pulse/pulseaudio.h>

#include <optional>

namespace {

// While the server is gone, how often it is looked for.
constexpr pa_usec_t kReconnectInterval = PA_USEC_PER_SEC / 2;

// What the loop's thread gathers for one reading; all or nothing. Outside the
// class: clang 14 cannot default-construct a nested class with member
// initializers from inside the class that holds it.
struct Reading {
    bool sinksDone = false;
    bool serverDone = false;
    bool failed = false;
    QList<AudioOutputDevices::Sink> sinks;
    std::optional<QString> defaultSink;
};

// Nothing here waits for the server. The loop's thread reads the sinks and
// the default output whenever the server connects or reports a change, and
// hands the result to the GUI thread, which only ever reads its copy.
class PulseAudioOutputDevices final : public AudioOutputDevices {
public:
    explicit PulseAudioOutputDevices(QString serverAddress)
        : pulse_(std::move(serverAddress), "orvella-outputs")
    {
        PulseConnection::Lock lock(pulse_);
        pulse_.setStateHandler([this](pa_context_state_t state) { contextStateChanged(state); });
        pulse_.setEventHandler([this](pa_subscription_event_type_t, std::uint32_t) { refresh(); });
        pulse_.keepConnected(kReconnectInterval);
    }

    ~PulseAudioOutputDevices() override
    {
        PulseConnection::Lock lock(pulse_);
        pulse_.setStateHandler({});
        pulse_.setEventHandler({});
        pulse_.disconnect();
    }

    std::optional<QList<Sink>> sinks() override { return sinks_; }
    std::optional<QString> defaultSinkName() override { return defaultSink_; }

    void setDefaultSink(const QString& name) override
    {
        if (name.isEmpty())
            return;
        PulseConnection::Lock lock(pulse_);
        if (!pulse_.isReady())
            return;
        const QByteArray wanted = name.toUtf8();
        // The server's change event carries the outcome.
        if (pa_operation* op = pa_context_set_default_sink(pulse_.context(), wanted.constData(), nullptr, nullptr))
            pa_operation_unref(op);
    }

private:
    // Loop thread, lock held.
    void contextStateChanged(pa_context_state_t state)
    {
        if (state == PA_CONTEXT_READY) {
            // Fire and forget: a refused subscription only means no notices.
            if (pa_operation* op = pa_context_subscribe(
                    pulse_.context(), pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER),
                    nullptr, nullptr))
                pa_operation_unref(op);
            reading_.reset();
            refresh();
        } else if (!PA_CONTEXT_IS_GOOD(state)) {
            // Answers still due from the old connection never come.
            reading_.reset();
            again_ = false;
            publish(std::nullopt, std::nullopt);
        }
    }

    // Loop thread, lock held. At most one reading is under way; changes
    // during it ask for one more. A connection that breaks cancels its
    // requests without answering them, so an answer always belongs to the
    // reading under way.
    void refresh()
    {
        if (!pulse_.isReady())
            return;
        if (reading_) {
            again_ = true;
            return;
        }
        again_ = false;
        reading_.emplace();
        pa_operation* sinkOp = pa_context_get_sink_info_list(
            pulse_.context(),
            [](pa_context*, const pa_sink_info* info, int eol, void* data) {
                auto* self = static_cast<PulseAudioOutputDevices*>(data);
                if (!self->reading_)
                    return;
                Reading& reading = *self->reading_;
                if (info && eol == 0)
                    reading.sinks.append(Sink{info->index, QString::fromUtf8(info->name ? info->name : ""),
                                              QString::fromUtf8(info->description ? info->description : "")});
                if (eol == 0)
                    return;
                // A negative end marks a failed listing.
                reading.failed = reading.failed || eol < 0;
                reading.sinksDone = true;
                self->readingAnswered();
            },
            this);
        pa_operation* serverOp = pa_context_get_server_info(
            pulse_.context(),
            [](pa_context*, const pa_server_info* info, void* data) {
                auto* self = static_cast<PulseAudioOutputDevices*>(data);
                if (!self->reading_)
                    return;
                Reading& reading = *self->reading_;
                if (info && info->default_sink_name && *info->default_sink_name)
                    reading.defaultSink = QString::fromUtf8(info->default_sink_name);
                reading.failed = reading.failed || !info;
                reading.serverDone = true;
                self->readingAnswered();
            },
            this);
        if (!sinkOp || !serverOp) {
            // Not even sent: the connection is on its way out, and its end
            // clears the view.
            for (pa_operation* op : {sinkOp, serverOp})
                if (op)
                    pa_operation_cancel(op);
            reading_.reset();
        }
        for (pa_operation* op : {sinkOp, serverOp})
            if (op)
                pa_operation_unref(op);
    }

    // Loop thread, lock held.
    void readingAnswered()
    {
        if (!reading_->sinksDone || !reading_->serverDone)
            return;
        const Reading reading = std::move(*reading_);
        reading_.reset();
        if (reading.failed)
            publish(std::nullopt, std::nullopt);
        else
            publish(reading.sinks, reading.defaultSink);
        if (again_)
            refresh();
    }

    // Any thread: the GUI thread takes the new view.
    void publish(std::optional<QList<Sink>> sinks, std::optional<QString> defaultSink)
    {
        dispatchMain(this, [this, sinks = std::move(sinks), defaultSink = std::move(defaultSink)] {
            if (sinks == sinks_ && defaultSink == defaultSink_)
                return;
            sinks_ = sinks;
            defaultSink_ = defaultSink;
            Q_EMIT devicesChanged();
        });
    }

    PulseConnection pulse_;
    // Loop thread only.
    std::optional<Reading> reading_;
    bool again_ = false;
    // GUI thread only.
    std::optional<QList<Sink>> sinks_;
    std::optional<QString> defaultSink_;
};

} // namespace

std::unique_ptr<AudioOutputDevices> AudioOutputDevices::createPulse(const QString& serverAddress)
{
    return std::make_unique<PulseAudioOutputDevices>(serverAddress);
}
