#include "platform/PulseConnection.h"

#include "platform/PulseWait.h"

#include <QByteArray>

PulseConnection::PulseConnection(QString serverAddress, const char* threadName)
    : server_(std::move(serverAddress))
{
    loop_ = pa_threaded_mainloop_new();
    if (!loop_)
        return;
    pa_threaded_mainloop_set_name(loop_, threadName);
    if (pa_threaded_mainloop_start(loop_) < 0) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }
}

PulseConnection::~PulseConnection()
{
    if (!loop_)
        return;
    {
        Lock lock(*this);
        if (retry_) {
            pa_threaded_mainloop_get_api(loop_)->time_free(retry_);
            retry_ = nullptr;
        }
        disconnect();
    }
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

PulseConnection::Lock::Lock(const PulseConnection& connection)
    : loop_(connection.loop_)
{
    if (loop_)
        pa_threaded_mainloop_lock(loop_);
}

PulseConnection::Lock::~Lock()
{
    if (loop_)
        pa_threaded_mainloop_unlock(loop_);
}

bool PulseConnection::isReady() const { return context_ && pa_context_get_state(context_) == PA_CONTEXT_READY; }

bool PulseConnection::startConnecting(QString* problem)
{
    disconnect();
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Orvella");
    if (!context_) {
        if (problem)
            *problem = QStringLiteral("could not create a sound server context");
        return false;
    }
    pa_context_set_state_callback(context_, &PulseConnection::contextStateChanged, this);
    pa_context_set_subscribe_callback(context_, &PulseConnection::contextEvent, this);
    const QByteArray server = server_.toUtf8();
    connectStarted_ = pa_rtclock_now();
    if (pa_context_connect(context_, server.isEmpty() ? nullptr : server.constData(), PA_CONTEXT_NOAUTOSPAWN, nullptr)
        < 0) {
        if (problem)
            *problem = errorText();
        disconnect();
        return false;
    }
    return true;
}

bool PulseConnection::connect(QString* problem)
{
    if (!loop_) {
        if (problem)
            *problem = QStringLiteral("could not start the sound server loop");
        return false;
    }
    if (isReady())
        return true;
    // An attempt already under way is waited for rather than made again.
    const bool underWay = context_ && PA_CONTEXT_IS_GOOD(pa_context_get_state(context_));
    if (!underWay && !startConnecting(problem))
        return false;
    pa_context* const attempt = context_;
    const bool settled = waitUntil([this, attempt] {
        return context_ != attempt || pa_context_get_state(attempt) == PA_CONTEXT_READY
            || !PA_CONTEXT_IS_GOOD(pa_context_get_state(attempt));
    });
    if (context_ == attempt && isReady())
        return true;
    if (problem)
        *problem =
            settled && context_ == attempt ? errorText() : QStringLiteral("the sound server did not answer in time");
    if (context_ == attempt)
        disconnect();
    return false;
}

void PulseConnection::connectWithoutWaiting()
{
    if (!loop_ || isReady())
        return;
    if (context_ && PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))
        && pa_rtclock_now() - connectStarted_ < PulseWait::kTimeout)
        return;
    startConnecting(nullptr);
}

void PulseConnection::keepConnected(pa_usec_t interval)
{
    if (!loop_ || retry_)
        return;
    retryInterval_ = interval;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    timeval when{};
    pa_timeval_add(pa_gettimeofday(&when), interval);
    retry_ = api->time_new(api, &when, &PulseConnection::retryDue, this);
    connectWithoutWaiting();
}

void PulseConnection::retryDue(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* data)
{
    auto* self = static_cast<PulseConnection*>(data);
    self->connectWithoutWaiting();
    timeval when{};
    pa_timeval_add(pa_gettimeofday(&when), self->retryInterval_);
    api->time_restart(event, &when);
}

void PulseConnection::disconnect()
{
    if (!context_)
        return;
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
}

bool PulseConnection::finish(pa_operation* op, const std::function<bool()>& answered) const
{
    return PulseWait::finish(loop_, op, answered, PulseWait::kTimeout);
}

bool PulseConnection::waitUntil(const std::function<bool()>& condition) const
{
    return PulseWait::until(loop_, condition, PulseWait::kTimeout);
}

void PulseConnection::signal() const { pa_threaded_mainloop_signal(loop_, 0); }

QString PulseConnection::errorText() const
{
    return QString::fromUtf8(pa_strerror(context_ ? pa_context_errno(context_) : PA_ERR_UNKNOWN));
}

void PulseConnection::contextStateChanged(pa_context* context, void* data)
{
    auto* self = static_cast<PulseConnection*>(data);
    if (self->onState_)
        self->onState_(pa_context_get_state(context));
    self->signal();
}

void PulseConnection::contextEvent(pa_context*, pa_subscription_event_type_t type, std::uint32_t index, void* data)
{
    auto* self = static_cast<PulseConnection*>(data);
    if (self->onEvent_)
        self->onEvent_(type, index);
}
