#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <utility>

struct AudioOutputDevice {
    AudioOutputDevice() = default;
    AudioOutputDevice(std::uint32_t id_, QString name_, QString uid_)
        : id(id_)
        , name(std::move(name_))
        , uid(std::move(uid_))
    {}

    std::uint32_t id = 0; // never 0 for a listed device
    QString name;
    QString uid; // persistent across restarts

    friend bool operator==(const AudioOutputDevice&, const AudioOutputDevice&) = default;
};

// The system's audio outputs for the menus, as the sound server last
// reported them. Nothing here waits for the server, so building a menu never
// stalls on one that hangs. GUI thread only.
class AudioDeviceManager {
public:
    AudioDeviceManager();
    ~AudioDeviceManager();

    // In the order the system lists them; outputs whose name or identifier
    // cannot be read are left out.
    QList<AudioOutputDevice> outputDevices() const;
    // 0 when the default output cannot be read.
    std::uint32_t currentOutputDevice() const;
    // Returns at once; a failed switch leaves the previous output in place,
    // without a message.
    void setOutputDevice(std::uint32_t id);
};
