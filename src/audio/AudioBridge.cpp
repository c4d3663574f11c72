#include "audio/AudioBridge.h"

#include "platform/AppContext.h"
#include "platform/UserDefaults.h"

namespace {
const QString kEnabledKey = QStringLiteral("com.quillfen.orvella.audio.live_visualizer_enabled");
const QString kDecidedKey = QStringLiteral("com.quillfen.orvella.audio.live_visualizer_decided");
} // namespace

AudioBridge& AudioBridge::shared() { return AppContext::current().shared<AudioBridge>(); }

AudioBridge::AudioBridge()
    : isEnabled_(AppContext::current().defaults().boolValue(kEnabledKey).value_or(false))
{
}

AudioBridge::~AudioBridge() = default;

void AudioBridge::setEnabled(bool enabled)
{
    isEnabled_ = enabled;
    auto& defaults = AppContext::current().defaults();
    defaults.setBool(kEnabledKey, enabled);
    defaults.setBool(kDecidedKey, true);
    Q_EMIT isEnabledChanged(enabled);
}

void AudioBridge::start() {}

void AudioBridge::stopService()
{
    bands_ = {0, 0, 0, 0};
    isLive_ = false;
    Q_EMIT bandsChanged(bands_);
    Q_EMIT isLiveChanged(false);
}
