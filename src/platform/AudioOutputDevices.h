#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

// The sound server's outputs (sinks) and its default output, as last heard
// from the server. Reading never waits for the server: the view is kept
// current from the server's change events, so a server that hangs leaves the
// last known view in place. GUI thread only.
class AudioOutputDevices : public QObject {
    Q_OBJECT
public:
    struct Sink {
        std::uint32_t index = 0; // the server's number for the sink; 0 is a valid one
        QString name; // stable across restarts
        QString description; // what people read; empty when the server gives none

        friend bool operator==(const Sink&, const Sink&) = default;
    };

    ~AudioOutputDevices() override = default;

    // In the server's order; nothing while the list has not been read (no
    // server, or not yet answered).
    virtual std::optional<QList<Sink>> sinks() = 0;
    // The default sink's name; nothing when it is not known.
    virtual std::optional<QString> defaultSinkName() = 0;
    // Asks the server to make the sink the default output and returns at
    // once; the answer is not waited for. A switch that took shows up as a
    // change.
    virtual void setDefaultSink(const QString& name) = 0;

    // libpulse (also serves PipeWire through pipewire-pulse). An empty
    // server address means the default one; never starts a server, and
    // connects again by itself when the server comes back.
    static std::unique_ptr<AudioOutputDevices> createPulse(const QString& serverAddress = {});

Q_SIGNALS:
    // The view changed: a sink came, went or changed, the default output
    // changed, or the server went or came.
    void devicesChanged();
};

// Where no sound server can be reached: the list is never read.
class StandinAudioOutputDevices final : public AudioOutputDevices {
public:
    std::optional<QList<Sink>> sinks() override { return std::nullopt; }
    std::optional<QString> defaultSinkName() override { return std::nullopt; }
    void setDefaultSink(const QString&) override {}
};
