#include "audio/AudioBridge.h"

#include "audio/AudioCaptureService.h"
#include "platform/AppContext.h"
#include "platform/MainQueue.h"
#include "platform/UserDefaults.h"

AudioBridge& AudioBridge::shared() { return AppContext::current().shared<AudioBridge>(); }

AudioBridge::AudioBridge()
    : storedEnabled_(AppContext::current().defaults(), kEnabledKey, false)
    , decided_(AppContext::current().defaults(), kDecidedKey, false)
    , isEnabled_(storedEnabled_.value())
    , service_(std::make_unique<AudioCaptureService>(AppContext::current().platform().systemMixSource.get()))
{
    // Each value reaches the mirror through a main-queue turn of its own.
    connect(service_.get(), &AudioCaptureService::bandsChanged, this,
            [this](const Bands& bands) { dispatchMain(this, [this, bands] { setBands(bands); }); });
    connect(service_.get(), &AudioCaptureService::isLiveChanged, this,
            [this](bool live) { dispatchMain(this, [this, live] { setIsLive(live); }); });
    // The mirror starts from the service's current values.
    dispatchMain(this, [this] { setBands(service_->bands()); });
    dispatchMain(this, [this] { setIsLive(service_->isLive()); });
}

AudioBridge::~AudioBridge() = default;

void AudioBridge::setEnabled(bool enabled)
{
    isEnabled_ = enabled;
    storedEnabled_.store(enabled);
    decided_.store(true);
    Q_EMIT isEnabledChanged(enabled);
    // Ignores play state and power mode; the next gating pass corrects it.
    if (enabled)
        service_->start();
    else
        stopService();
}

bool AudioBridge::isCapturing() const { return isEnabled_ && service_->isRunning(); }

void AudioBridge::start()
{
    if (isEnabled_)
        service_->start();
}

void AudioBridge::stopService()
{
    service_->stop();
    dispatchMain(this, [this] {
        setBands({0, 0, 0, 0});
        setIsLive(false);
    });
}

void AudioBridge::setBands(const Bands& bands)
{
    bands_ = bands;
    Q_EMIT bandsChanged(bands_);
}

void AudioBridge::setIsLive(bool isLive)
{
    isLive_ = isLive;
    Q_EMIT isLiveChanged(isLive_);
}
