#pragma once

#include "platform/KeyEventPoster.h"

#include <QList>
#include <QStringList>

#include <utility>

// Records the events and scripts instead of posting them.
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
    std::optional<QString> runKeystrokeScript(const QString& source) override
    {
        scripts.append(source);
        return scriptAnswer;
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
    QStringList scripts;
    std::optional<QString> scriptAnswer; // nothing: the script gets no answer
    bool canPost = true;
};
