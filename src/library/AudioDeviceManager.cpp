#include "library/AudioDeviceManager.h"

#include "platform/AppContext.h"
#include "platform/AudioOutputDevices.h"

#include <limits>
#include <optional>

namespace {

AudioOutputDevices& outputs() { return *AppContext::current().platform().audioOutputs; }

// The server numbers its first sink 0, which callers read as "no device";
// ids are therefore the sink number plus one.
std::optional<std::uint32_t> deviceId(std::uint32_t sinkIndex)
{
    if (sinkIndex == std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return sinkIndex + 1;
}

} // namespace

AudioDeviceManager::AudioDeviceManager() = default;
AudioDeviceManager::~AudioDeviceManager() = default;

QList<AudioOutputDevice> AudioDeviceManager::outputDevices() const
{
    AudioOutputDevices& server = outputs();
    const std::optional<QList<AudioOutputDevices::Sink>> sinks = server.sinks();
    if (!sinks)
        return {};
    QList<AudioOutputDevice> devices;
    for (const AudioOutputDevices::Sink& sink : *sinks) {
        const std::optional<std::uint32_t> id = deviceId(sink.index);
        if (!id || sink.name.isEmpty() || sink.description.isEmpty())
            continue;
        devices.append(AudioOutputDevice(*id, sink.description, sink.name));
    }
    return devices;
}

std::uint32_t AudioDeviceManager::currentOutputDevice() const
{
    AudioOutputDevices& server = outputs();
    const std::optional<QString> defaultName = server.defaultSinkName();
    if (!defaultName)
        return 0;
    const std::optional<QList<AudioOutputDevices::Sink>> sinks = server.sinks();
    if (!sinks)
        return 0;
    for (const AudioOutputDevices::Sink& sink : *sinks) {
        if (sink.name == *defaultName)
            return deviceId(sink.index).value_or(0);
    }
    return 0;
}

void AudioDeviceManager::setOutputDevice(std::uint32_t id)
{
    AudioOutputDevices& server = outputs();
    if (id == 0)
        return;
    const std::optional<QList<AudioOutputDevices::Sink>> sinks = server.sinks();
    if (!sinks)
        return;
    for (const AudioOutputDevices::Sink& sink : *sinks) {
        if (deviceId(sink.index) == id) {
            // Not waited for: a refused switch keeps the old output.
            server.setDefaultSink(sink.name);
            return;
        }
    }
}
