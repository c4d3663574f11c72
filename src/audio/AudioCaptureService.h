#pragma once

#include "audio/BandAnalyzer.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"

#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>

class AnimationDriver;
class Clock;
class SystemMixSource;

Q_DECLARE_LOGGING_CATEGORY(audioLog)

// Listens to what the default output plays and turns it into four band
// levels and a liveness flag, 30 times a second. Owned by the audio bridge,
// its only caller. start() and stop() run on the GUI thread; blocks arrive on
// the source's thread and the analysis runs on the sampler queue.
class AudioCaptureService : public QObject {
    Q_OBJECT
public:
    using Bands = BandAnalyzer::Bands;

    static constexpr int kRingSize = 2048;
    static constexpr int kFrameSize = BandAnalyzer::kFrameSize;
    static constexpr float kDefaultSampleRate = 48000;
    static constexpr double kFirstStepDelay = 0.05;
    static constexpr double kStepInterval = 1.0 / 30.0;
    // While the sound server is gone, how often it is looked for again.
    static constexpr double kServerRetryInterval = 1.0;
    static inline const QString kSamplerLabel = QStringLiteral("com.quillfen.orvella.audio.sampler");

    // Without a source nothing can be captured: every set-up fails.
    explicit AudioCaptureService(SystemMixSource* source);
    ~AudioCaptureService() override;

    Bands bands() const { return bands_; }
    bool isLive() const { return isLive_; }
    bool isRunning() const { return isRunning_; }
    float sampleRate() const { return sampleRate_.load(); }

    // Safe to repeat; while running it only checks whether the output changed.
    void start();
    // Tears everything down; once it returns no step of the old run publishes.
    void stop();

    // One block of interleaved frames from the source's thread; all channels
    // of a frame are averaged into one mono sample. Allocates nothing.
    void handleSamples(const float* samples, std::size_t count, int channels);
    // One analysis step over the newest kFrameSize samples of the ring; the
    // sampler queue runs it, tests may call it directly.
    void sampleAndAnalyze();
    // Blocks until every step queued so far has run.
    void waitForSampler() { samplerQueue_.drain(); }

    int ringWrite() const;
    // The newest kFrameSize samples, oldest first.
    std::array<float, kFrameSize> newestFrame() const;

    static void dlog(const QString& message);

Q_SIGNALS:
    // Every assignment, also of an equal value; GUI thread.
    void bandsChanged(const AudioCaptureService::Bands& bands);
    void isLiveChanged(bool isLive);

private:
    void beginCapture();
    bool setupTap(const std::optional<QString>& monitor, const QString& problem);
    void startSampler();
    void queueStep();
    void runStep(quint64 generation);
    void streamFailed(quint64 generation, const QString& reason);
    void awaitServer();
    void serverReturned(quint64 generation);
    void setBands(const Bands& bands);
    void setIsLive(bool isLive);

    SystemMixSource* source_;
    std::shared_ptr<Clock> clock_;
    // Outlives the service: made no later than it, so gone no sooner.
    AnimationDriver* frames_;
    Bands bands_{0, 0, 0, 0};
    bool isLive_ = false;
    bool isRunning_ = false;
    std::optional<QString> lastTarget_;
    std::atomic<float> sampleRate_{kDefaultSampleRate};
    // Moves on at every stop; work of an older run finds it changed and drops out.
    std::atomic<quint64> generation_{0};

    mutable std::mutex ringLock_;
    std::array<float, kRingSize> ring_{};
    int ringWrite_ = 0;

    std::mutex stepLock_;
    BandAnalyzer analyzer_;
    std::array<float, kFrameSize> frame_{};

    ScheduledTask firstStep_;
    ScheduledTask sampler_;
    // Set while capture is wanted but failed: the server is looked for again.
    ScheduledTask serverRetry_;
    bool watchingServer_ = false;
    // Last, so its thread ends before anything it uses.
    SerialQueue samplerQueue_{kSamplerLabel};
};
