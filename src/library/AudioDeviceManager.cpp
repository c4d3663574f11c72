#include "library/AudioDeviceManager.h"

// The output list is not part of this build yet: no device is listed, none
// is current and a switch changes nothing.
AudioDeviceManager::AudioDeviceManager() = default;
AudioDeviceManager::~AudioDeviceManager() = default;

QList<AudioOutputDevice> AudioDeviceManager::outputDevices() const { return {}; }

std::uint32_t AudioDeviceManager::currentOutputDevice() const { return 0; }

void AudioDeviceManager::setOutputDevice(std::uint32_t) {}
