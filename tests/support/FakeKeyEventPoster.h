#pragma once

#include "platform/KeyEventPoster.h"

#include <QList>

#include <utility>

// Records the events instead of posting them.
class FakeKeyEventPoster final : public KeyEventPoster {
public:
    using Event = std::pair<MediaKey, Phase>;

    bool postMediaKey(MediaKey key, Phase phase) override
    {
        if (!canPost)
            return false;
        events.append({key, phase});
        return true;
    }

    // The media keys pressed (one per key-down), oldest first.
    QList<MediaKey> pressedMediaKeys() const
    {
        QList<MediaKey> keys;
        for (const Event& event : events)
            if (event.second == Phase::down)
                keys.append(event.first);
        return keys;
    }

    QList<Event> events;
    bool canPost = true;
};
