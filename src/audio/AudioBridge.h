#pragma once

#include <QObject>

#include <array>

// The live-audio facade: mirrored band levels and liveness, and the
// persisted live-capture switch. (Placeholder: never captures until built.)
class AudioBridge : public QObject {
    Q_OBJECT
public:
    using Bands = std::array<float, 4>;

    static AudioBridge& shared();
    AudioBridge();
    ~AudioBridge() override;

    Bands bands() const { return bands_; }
    bool isLive() const { return isLive_; }
    bool isEnabled() const { return isEnabled_; }
    void setEnabled(bool enabled);

    void start();
    void stop() { stopService(); }
    void stopService();

Q_SIGNALS:
    // Every assignment, also of an equal value.
    void bandsChanged(const AudioBridge::Bands& bands);
    void isLiveChanged(bool isLive);
    void isEnabledChanged(bool isEnabled);

private:
    Bands bands_{0, 0, 0, 0};
    bool isLive_ = false;
    bool isEnabled_ = false;
};
