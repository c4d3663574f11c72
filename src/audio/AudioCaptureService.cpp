#include "audio/AudioCaptureService.h"

#include "design/AnimationDriver.h"
#include "platform/AppContext.h"
#include "platform/DebugLog.h"
#include "platform/MainQueue.h"
#include "platform/Permissions.h"
#include "platform/SystemMixSource.h"

#include <charconv>
#include <cmath>

Q_LOGGING_CATEGORY(audioLog, "com.quillfen.orvella.audio")

namespace {

const QString kTag = QStringLiteral("AudioCap");

constexpr int kAuthorized = 3;
constexpr int kDenied = 2;

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Shortest form that reads back as the same float, with at least one fractional digit.
QString rateText(float rate)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, rate, std::chars_format::fixed);
    QString text =
        error == std::errc() ? QString::fromLatin1(buffer, int(end - buffer)) : QString::number(double(rate));
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

AudioCaptureService::AudioCaptureService(SystemMixSource* source)
    : source_(source)
    , clock_(AppContext::current().clockHandle())
    , frames_(&AnimationDriver::shared())
{}

AudioCaptureService::~AudioCaptureService() { stop(); }

void AudioCaptureService::dlog(const QString& message) { AppContext::current().log().append(kTag, message); }

void AudioCaptureService::start()
{
    // The platform's capture permission: Linux has none, so it answers authorised.
    auto authStatus = [] {
        return AppContext::current().platform().permissions->isCaptureAuthorized() ? kAuthorized : kDenied;
    };
    dlog(QStringLiteral("start: isRunning=%1 authStatus=%2").arg(boolText(isRunning_)).arg(authStatus()));
    if (isRunning_) {
        beginCapture();
        return;
    }
    if (authStatus() != kAuthorized) {
        dlog(QStringLiteral("start: denied/restricted"));
        qCCritical(audioLog).noquote() << QStringLiteral(
            "Audio permission denied/restricted - open System Settings → Privacy & Security → Microphone → enable "
            "Orvella Dev");
        return;
    }
    dlog(QStringLiteral("start: authorized → beginCapture"));
    beginCapture();
}

void AudioCaptureService::beginCapture()
{
    // The monitor of the default output is the target; a new default output
    // means a new target. A monitor cannot tell our own sound apart, so
    // nothing of ours is excluded.
    QString problem;
    const std::optional<QString> target = source_ ? source_->defaultMonitor(&problem) : std::nullopt;
    if (!source_)
        problem = QStringLiteral("no system mix source");
    if (target)
        dlog(QStringLiteral("findProcessIDs: matched []"));
    dlog(QStringLiteral("beginCapture: excluding 0 self-process(es), running=%1").arg(boolText(isRunning_)));

    if (isRunning_ && target && target == lastTarget_)
        return;

    stop();
    if (!setupTap(target, problem)) {
        dlog(QStringLiteral("beginCapture: setupTap FAILED"));
        qCCritical(audioLog) << "setupTap failed - falling back to synthetic animation";
        // Whatever the failed set-up opened goes again.
        if (source_)
            source_->stop();
        awaitServer();
        return;
    }
    lastTarget_ = target;
    const float rate = sampleRate_.load();
    dlog(QStringLiteral("beginCapture: ✓ global tap active sampleRate=") + rateText(rate));
    qCInfo(audioLog).noquote() << QString::asprintf("✓ Audio tap active (sampleRate=%f)", double(rate));
    isRunning_ = true;
    startSampler();
}

bool AudioCaptureService::setupTap(const std::optional<QString>& monitor, const QString& problem)
{
    if (!monitor) {
        qCCritical(audioLog).noquote() << QStringLiteral("Could not find the default output's monitor: ") + problem;
        return false;
    }
    const quint64 generation = generation_.load();
    const std::optional<SystemMixSource::Failure> failure = source_->start(
        *monitor,
        [this](const float* samples, std::size_t count, int channels) { handleSamples(samples, count, channels); },
        [this, generation](const QString& reason) {
            dispatchMain(this, [this, generation, reason] { streamFailed(generation, reason); });
        });
    if (failure) {
        qCCritical(audioLog).noquote()
            << QStringLiteral("%1 failed: %2").arg(SystemMixSource::stepName(failure->step), failure->message);
        return false;
    }
    qCInfo(audioLog).noquote()
        << QStringLiteral("Capturing %1 (%2 channel(s))").arg(*monitor).arg(source_->channelCount());
    // A rate that is not a positive finite number counts as unread.
    const double rate = source_->nominalRate();
    sampleRate_.store(std::isfinite(rate) && rate > 0 ? float(rate) : kDefaultSampleRate);
    return true;
}

void AudioCaptureService::startSampler()
{
    Scheduler& scheduler = AppContext::current().scheduler();
    firstStep_ = ScheduledTask(&scheduler, scheduler.after(kFirstStepDelay, this, [this] {
        queueStep();
        // The analysis clock ticks on the sampler's own thread; only the
        // results come to the GUI thread.
        Scheduler& repeating = AppContext::current().scheduler();
        const quint64 generation = generation_.load();
        sampler_ = ScheduledTask(
            &repeating, repeating.everyOn(samplerQueue_, kStepInterval, [this, generation] { runStep(generation); }));
    }));
}

void AudioCaptureService::queueStep()
{
    const quint64 generation = generation_.load();
    samplerQueue_.async([this, generation] { runStep(generation); });
}

void AudioCaptureService::sampleAndAnalyze() { runStep(generation_.load()); }

void AudioCaptureService::runStep(quint64 generation)
{
    std::lock_guard step(stepLock_);
    if (generation != generation_.load())
        return;
    {
        std::lock_guard ring(ringLock_);
        for (int i = 0; i < kFrameSize; ++i)
            frame_[std::size_t(i)] = ring_[std::size_t((ringWrite_ + kRingSize - kFrameSize + i) % kRingSize)];
    }
    const std::optional<BandAnalyzer::Result> result =
        analyzer_.analyze(frame_.data(), clock_->now(), sampleRate_.load());
    if (!result)
        return;
    // While the meter draws, the result rides along with its next frame
    // instead of waking the GUI thread once more.
    frames_->postBeforeNextFrame(this, [this, generation, result = *result] {
        // A stop since this step was taken wins.
        if (generation != generation_.load())
            return;
        setBands(result.bands);
        setIsLive(result.isLive);
    });
}

void AudioCaptureService::stop()
{
    firstStep_.cancel();
    sampler_.cancel();
    serverRetry_.cancel();
    if (watchingServer_) {
        source_->unwatchServer();
        watchingServer_ = false;
    }
    ++generation_;
    {
        // Waits for a step that is running right now; later ones drop out.
        std::lock_guard step(stepLock_);
    }
    if (isRunning_ && source_)
        source_->stop();
    isRunning_ = false;
    lastTarget_.reset();
    dispatchMain(this, [this] {
        setBands({0, 0, 0, 0});
        setIsLive(false);
    });
}

void AudioCaptureService::streamFailed(quint64 generation, const QString& reason)
{
    if (generation != generation_.load() || !isRunning_)
        return;
    qCCritical(audioLog).noquote()
        << QStringLiteral("System mix stream failed (%1) - falling back to synthetic animation").arg(reason);
    // Back to idle, so the next start builds everything anew.
    stop();
    awaitServer();
}

// Capture is wanted but could not run, perhaps because the sound server went
// away: it is rebuilt as soon as the server can be reached again rather than
// at the next periodic start. A stop ends the wait.
void AudioCaptureService::awaitServer()
{
    if (!source_)
        return;
    const quint64 generation = generation_.load();
    auto lookForServer = [this, generation] {
        source_->watchServer(
            [this, generation] { dispatchMain(this, [this, generation] { serverReturned(generation); }); });
    };
    watchingServer_ = true;
    lookForServer();
    Scheduler& scheduler = AppContext::current().scheduler();
    serverRetry_ = ScheduledTask(&scheduler, scheduler.every(kServerRetryInterval, this, lookForServer));
}

void AudioCaptureService::serverReturned(quint64 generation)
{
    if (generation != generation_.load() || !watchingServer_)
        return;
    qCInfo(audioLog) << "The sound server is back - rebuilding capture";
    start();
}

void AudioCaptureService::handleSamples(const float* samples, std::size_t count, int channels)
{
    if (!samples || channels < 1)
        return;
    const std::size_t frames = count / std::size_t(channels);
    const float scale = 1.0f / float(channels);
    std::lock_guard ring(ringLock_);
    for (std::size_t f = 0; f < frames; ++f) {
        const float* frame = samples + f * std::size_t(channels);
        float sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += frame[c];
        ring_[std::size_t(ringWrite_)] = sum * scale;
        ringWrite_ = (ringWrite_ + 1) % kRingSize;
    }
}

int AudioCaptureService::ringWrite() const
{
    std::lock_guard ring(ringLock_);
    return ringWrite_;
}

std::array<float, AudioCaptureService::kFrameSize> AudioCaptureService::newestFrame() const
{
    std::array<float, kFrameSize> frame{};
    std::lock_guard ring(ringLock_);
    for (int i = 0; i < kFrameSize; ++i)
        frame[std::size_t(i)] = ring_[std::size_t((ringWrite_ + kRingSize - kFrameSize + i) % kRingSize)];
    return frame;
}

void AudioCaptureService::setBands(const Bands& bands)
{
    bands_ = bands;
    Q_EMIT bandsChanged(bands_);
}

void AudioCaptureService::setIsLive(bool isLive)
{
    isLive_ = isLive;
    Q_EMIT isLiveChanged(isLive_);
}
