#pragma once

#include <QString>

#include <pulse/pulseaudio.h>

#include <cstdint>
#include <functional>

// One connection to the sound server: a libpulse threaded main loop on its
// own thread and a context on it, both ended with the object. Every call into
// libpulse holds the loop's lock (Lock); the handlers run on the loop's
// thread with the lock held. Never starts a sound server of its own.
class PulseConnection {
public:
    using StateHandler = std::function<void(pa_context_state_t)>;
    using EventHandler = std::function<void(pa_subscription_event_type_t, std::uint32_t index)>;

    // An empty server address means the default one.
    PulseConnection(QString serverAddress, const char* threadName);
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // Holds the loop's lock; does nothing when the loop could not start.
    class Lock {
    public:
        explicit Lock(const PulseConnection& connection);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* loop_;
    };

    // Null when the loop could not be made or started.
    pa_threaded_mainloop* loop() const { return loop_; }
    // Lock held. Null unless connected or connecting.
    pa_context* context() const { return context_; }
    // Lock held.
    bool isReady() const;

    // Lock held. Connects unless ready and waits up to the shared time-out
    // for the server; a connection that broke is made again.
    bool connect(QString* problem = nullptr);
    // Lock held. Starts connecting unless ready or already connecting, and
    // returns at once; an attempt still unanswered after the time-out is
    // made again.
    void connectWithoutWaiting();
    // Lock held. While not ready, tries again every `interval` without waiting.
    void keepConnected(pa_usec_t interval);
    // Lock held. Afterwards no handler runs for the old context.
    void disconnect();

    // Lock held. Every change of the context's state.
    void setStateHandler(StateHandler handler) { onState_ = std::move(handler); }
    // Lock held. Events of a subscription made on the context.
    void setEventHandler(EventHandler handler) { onEvent_ = std::move(handler); }

    // Lock held: waits for an operation's answer, or gives up and cancels it
    // after the shared time-out; the operation is released either way.
    bool finish(pa_operation* op, const std::function<bool()>& answered) const;
    // Lock held: waits until the condition holds or the shared time-out passes.
    bool waitUntil(const std::function<bool()>& condition) const;
    // From a handler: wakes the waits above.
    void signal() const;

    // The context's last error, in words.
    QString errorText() const;

private:
    static void contextStateChanged(pa_context* context, void* data);
    static void contextEvent(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index, void* data);
    static void retryDue(pa_mainloop_api* api, pa_time_event* event, const struct timeval* when, void* data);
    bool startConnecting(QString* problem);

    QString server_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_usec_t connectStarted_ = 0;
    pa_time_event* retry_ = nullptr;
    pa_usec_t retryInterval_ = 0;
    StateHandler onState_;
    EventHandler onEvent_;
};
