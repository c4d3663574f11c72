#pragma once

#include <QList>
#include <QString>

#include <cstdint>

struct AudioOutputDevice {
    std::uint32_t id = 0;
    QString name;
    QString uid; // persistent across restarts

    friend bool operator==(const AudioOutputDevice&, const AudioOutputDevice&) = default;
};

// The system's audio outputs for the menus; asks afresh on every call.
// GUI thread only.
class AudioDeviceManager {
public:
    AudioDeviceManager();
    ~AudioDeviceManager();

    // In the order the system lists them.
    QList<AudioOutputDevice> outputDevices() const;
    // 0 when the default output cannot be read.
    std::uint32_t currentOutputDevice() const;
    // A failed switch leaves the previous output in place.
    void setOutputDevice(std::uint32_t id);
};
