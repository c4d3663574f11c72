#pragma once

#include <pulse/pulseaudio.h>

#include <functional>

// Blocking waits on a libpulse threaded mainloop, shared by everything that
// talks to the sound server. Call with the loop's lock held.
namespace PulseWait {

// How long anything waits for the sound server: a connection to be ready, an
// answer to a request.
constexpr pa_usec_t kTimeout = 2 * PA_USEC_PER_SEC;

// Waits on the loop's signal until the condition holds or the time is up.
bool until(pa_threaded_mainloop* loop, const std::function<bool()>& condition, pa_usec_t timeout);
// Waits for an operation's answer, or gives up and cancels it; the operation
// is released either way.
bool finish(pa_threaded_mainloop* loop, pa_operation* op, const std::function<bool()>& answered, pa_usec_t timeout);

} // namespace PulseWait
