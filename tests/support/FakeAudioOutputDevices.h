#pragma once

#include "platform/AudioOutputDevices.h"

#include <QStringList>

// A sound server's view that tests set up by hand. GUI thread only.
class FakeAudioOutputDevices final : public AudioOutputDevices {
    Q_OBJECT
public:
    std::optional<QList<Sink>> sinks() override
    {
        ++sinkQueries;
        return listReadable ? std::optional(sinkList) : std::nullopt;
    }
    std::optional<QString> defaultSinkName() override { return defaultSink; }
    void setDefaultSink(const QString& name) override
    {
        setRequests.append(name);
        if (!refuseSwitch)
            defaultSink = name;
    }

    QList<Sink> sinkList;
    bool listReadable = true;
    std::optional<QString> defaultSink;
    bool refuseSwitch = false;
    QStringList setRequests;
    int sinkQueries = 0;
};
