#pragma once

#include <QObject>
#include <QString>

#include <cassert>
#include <functional>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/Scheduler.h"

class DebugLog;
class NotificationCenter;
class UserDefaults;

// Holds everything process-wide: the runtime pieces, the platform and the
// `shared` owners of the behaviour (reached as X::shared()). main makes one;
// each test makes its own, so tests never share state. Only one exists at a
// time. Shared owners are made on first use and destroyed in reverse order
// of creation, before the platform.
class AppContext : public QObject {
    Q_OBJECT
public:
    struct Runtime {
        std::shared_ptr<Clock> clock;
        std::unique_ptr<Scheduler> scheduler;
        QString defaultsPath;
        QString logPath;
    };
    // The real clock and Qt timers, with the files in the user's folders.
    static Runtime systemRuntime();

    explicit AppContext(Runtime runtime);
    ~AppContext() override;

    static AppContext& current();
    static bool exists();

    // The stand-ins until then; installed after construction, since the
    // desktop set needs the defaults and the log.
    void setPlatform(std::unique_ptr<Platform> platform);
    Platform& platform() { return *platform_; }

    Clock& clock() { return *clock_; }
    std::shared_ptr<Clock> clockHandle() const { return clock_; }
    Scheduler& scheduler() { return *scheduler_; }
    UserDefaults& defaults() { return *defaults_; }
    NotificationCenter& notifications() { return *notifications_; }
    DebugLog& log() { return *log_; }

    template <typename T>
    T& shared()
    {
        if (T* found = find<T>())
            return *found;
        assert(!constructing(typeid(T)) && "shared owners depend on each other in a cycle");
        beginConstruct(typeid(T));
        auto made = std::make_unique<T>();
        endConstruct(typeid(T));
        // The constructor may have made others first; this one is still new.
        return adopt(std::move(made));
    }

    // For tests: put a prepared owner in place before anyone asks for it.
    template <typename T>
    T& install(std::unique_ptr<T> owner)
    {
        assert(!find<T>());
        return adopt(std::move(owner));
    }

    template <typename T>
    T* find()
    {
        for (auto& entry : owners_)
            if (entry.type == typeid(T))
                return static_cast<T*>(entry.object.get());
        return nullptr;
    }

private:
    struct Owned {
        std::type_index type;
        std::unique_ptr<void, void (*)(void*)> object;
    };

    template <typename T>
    T& adopt(std::unique_ptr<T> owner)
    {
        T* raw = owner.release();
        owners_.push_back(Owned{typeid(T), {raw, [](void* p) { delete static_cast<T*>(p); }}});
        return *raw;
    }

    bool constructing(std::type_index type) const;
    void beginConstruct(std::type_index type) { constructing_.push_back(type); }
    void endConstruct(std::type_index) { constructing_.pop_back(); }

    std::shared_ptr<Clock> clock_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<DebugLog> log_;
    std::unique_ptr<UserDefaults> defaults_;
    std::unique_ptr<NotificationCenter> notifications_;
    std::unique_ptr<Platform> platform_;
    std::vector<Owned> owners_;
    std::vector<std::type_index> constructing_;
};
