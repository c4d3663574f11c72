#pragma once

#include "platform/GlobalHotKeys.h"

#include <QList>

#include <map>
#include <set>

// Hot keys without a display: registrations are recorded, chords can be
// refused, and a press calls the installed handler directly.
class FakeGlobalHotKeys final : public GlobalHotKeys {
public:
    struct Registration {
        std::uint32_t keyCode = 0;
        std::uint32_t modifiers = 0;
        HotKeyId hotKey;
    };

    void installHandler(Handler handler) override
    {
        handler_ = std::move(handler);
        ++handlersInstalled;
    }
    std::optional<Ref> registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyId hotKey) override
    {
        ++registrationAttempts;
        if (refusedKeyCodes.count(keyCode))
            return std::nullopt;
        const Ref ref = nextRef_++;
        live_.emplace(ref, Registration{keyCode, modifiers, hotKey});
        return ref;
    }
    void unregisterHotKey(Ref ref) override
    {
        unregistered.append(ref);
        live_.erase(ref);
    }

    void suspend() override { ++suspended; }
    void resume() override { --suspended; }

    std::optional<QString> keyLabel(std::uint32_t keyCode) override
    {
        const auto found = labels.find(keyCode);
        return found == labels.end() ? std::nullopt : std::optional<QString>(found->second);
    }

    // What is registered now, in registration order.
    QList<Registration> live() const
    {
        QList<Registration> list;
        for (const auto& [ref, registration] : live_)
            list.append(registration);
        return list;
    }
    // As the system would deliver it; false when no handler is installed.
    bool deliver(const std::optional<HotKeyId>& hotKey) { return handler_ ? handler_(hotKey) : false; }
    bool hasHandler() const { return bool(handler_); }

    std::set<std::uint32_t> refusedKeyCodes;
    // What the layout prints on a key; none by default (the US names show).
    std::map<std::uint32_t, QString> labels;
    QList<Ref> unregistered;
    int registrationAttempts = 0;
    int handlersInstalled = 0;
    int suspended = 0; // nesting depth

private:
    Handler handler_;
    std::map<Ref, Registration> live_;
    Ref nextRef_ = 1;
};
