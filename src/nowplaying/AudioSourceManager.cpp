#include "nowplaying/AudioSourceManager.h"

#include "audio/AudioBridge.h"
#include "platform/AppContext.h"
#include "platform/NotificationCenter.h"

AudioSourceManager& AudioSourceManager::shared() { return AppContext::current().shared<AudioSourceManager>(); }

AudioSourceManager::AudioSourceManager()
    : stored_(AppContext::current().defaults(), kStorageKey, AudioSources::defaultSources().rawValue)
    , enabledSources_{stored_.value()}
{}

AudioSourceManager::~AudioSourceManager() = default;

void AudioSourceManager::setEnabledSources(AudioSources sources)
{
    enabledSources_ = sources;
    Q_EMIT enabledSourcesChanged(sources);

    auto& context = AppContext::current();
    stored_.store(sources.rawValue);
    // Choosing system audio needs live capture; dropping it leaves the switch alone.
    if (sources.contains(AudioSources::systemAudio()) && !AudioBridge::shared().isEnabled())
        AudioBridge::shared().setEnabled(true);
    context.notifications().post(kChangedNotification);
}

void AudioSourceManager::toggle(AudioSources sources)
{
    if (!enabledSources_.contains(sources))
        setEnabledSources(enabledSources_.united(sources));
    else
        setEnabledSources(enabledSources_.subtracting(sources));
}
