#include "platform/PulseWait.h"

namespace PulseWait {

bool until(pa_threaded_mainloop* loop, const std::function<bool()>& condition, pa_usec_t timeout)
{
    struct Alarm {
        pa_threaded_mainloop* loop;
        bool rang = false;
    } alarm{loop, false};
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
    timeval when{};
    pa_timeval_add(pa_gettimeofday(&when), timeout);
    pa_time_event* timer = api->time_new(
        api, &when,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* data) {
            auto* a = static_cast<Alarm*>(data);
            a->rang = true;
            pa_threaded_mainloop_signal(a->loop, 0);
        },
        &alarm);
    bool met = condition();
    while (!met && !alarm.rang) {
        pa_threaded_mainloop_wait(loop);
        met = condition();
    }
    if (timer)
        api->time_free(timer);
    return met;
}

bool finish(pa_threaded_mainloop* loop, pa_operation* op, const std::function<bool()>& answered, pa_usec_t timeout)
{
    if (!op)
        return false;
    const bool ok = until(
        loop, [&] { return answered() || pa_operation_get_state(op) != PA_OPERATION_RUNNING; }, timeout);
    if (pa_operation_get_state(op) == PA_OPERATION_RUNNING)
        pa_operation_cancel(op);
    pa_operation_unref(op);
    return ok && answered();
}

} // namespace PulseWait
