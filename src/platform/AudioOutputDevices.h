#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

// The sound server's outputs (sinks) and its default output. Every query asks
// the server afresh; each blocks the caller for at most a short time-out.
// Called from the GUI thread.
class AudioOutputDevices : public QObject {
    Q_OBJECT
public:
    struct Sink {
        std::uint32_t index = 0; // the server's number for the sink; 0 is a valid one
        QString name;            // stable across restarts
        QString description;     // what people read; empty when the server gives none
    };

    ~AudioOutputDevices() override = default;

    // In the server's order; nothing when the list cannot be read.
    virtual std::optional<QList<Sink>> sinks() = 0;
    // The default sink's name; nothing when it cannot be read.
    virtual std::optional<QString> defaultSinkName() = 0;
    // False when the server refused or did not answer.
    virtual bool setDefaultSink(const QString& name) = 0;

    // libpulse (also serves PipeWire through pipewire-pulse). An empty
    // server address means the default one; never starts a server.
    static std::unique_ptr<AudioOutputDevices> createPulse(const QString& serverAddress = {});

Q_SIGNALS:
    // A sink came, went or changed, or the default output changed; emitted
    // on the GUI thread once a query has reached the server.
    void devicesChanged();
};
