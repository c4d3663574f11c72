#pragma once

#include "platform/StoredSetting.h"

#include <QObject>

#include <array>
#include <memory>

class AudioCaptureService;

// The live-audio facade: the capture service's band levels and liveness
// mirrored on the GUI thread, and the persisted live-capture switch.
class AudioBridge : public QObject {
    Q_OBJECT
public:
    using Bands = std::array<float, 4>;

    static inline const QString kEnabledKey = QStringLiteral("com.quillfen.orvella.audio.live_visualizer_enabled");
    static inline const QString kDecidedKey = QStringLiteral("com.quillfen.orvella.audio.live_visualizer_decided");

    static AudioBridge& shared();
    AudioBridge();
    ~AudioBridge() override;

    Bands bands() const { return bands_; }
    bool isLive() const { return isLive_; }
    bool isEnabled() const { return isEnabled_; }
    // Capture runs: the switch is on and the capture service is up.
    bool isCapturing() const;
    // Every assignment stores the switch and starts or stops capture.
    void setEnabled(bool enabled);

    // Starts capture only while the switch is on; safe to repeat.
    void start();
    void stop() { stopService(); }
    // Stops capture and resets the mirrored values.
    void stopService();

    AudioCaptureService& captureService() { return *service_; }

Q_SIGNALS:
    // Every assignment, also of an equal value.
    void bandsChanged(const AudioBridge::Bands& bands);
    void isLiveChanged(bool isLive);
    void isEnabledChanged(bool isEnabled);

private:
    void setBands(const Bands& bands);
    void setIsLive(bool isLive);

    StoredSetting<bool> storedEnabled_;
    StoredSetting<bool> decided_;
    Bands bands_{0, 0, 0, 0};
    bool isLive_ = false;
    bool isEnabled_ = false;
    std::unique_ptr<AudioCaptureService> service_;
};
