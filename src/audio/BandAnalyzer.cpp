#include "audio/BandAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

BandAnalyzer::BandAnalyzer()
    : plan_(kiss_fftr_alloc(kFrameSize, 0, nullptr, nullptr))
{
    // Hann, scaled to a mean square of 1.
    const double scale = std::sqrt(2.0 / 3.0);
    for (int i = 0; i < kFrameSize; ++i)
        window_[std::size_t(i)] = float(scale * (1.0 - std::cos(2.0 * std::numbers::pi * i / kFrameSize)));
}

BandAnalyzer::~BandAnalyzer() { kiss_fftr_free(plan_); }

std::pair<int, int> BandAnalyzer::binRange(int band, float sampleRate)
{
    const float binHz = sampleRate * (1.0f / float(kFrameSize));
    const BandEdges edges = kBands[std::size_t(band)];
    // Cut toward zero, kept inside the usable bins; an absurd rate collapses the band.
    const float loRaw = edges.low / binHz;
    const float hiRaw = edges.high / binHz;
    if (!std::isfinite(loRaw) || !std::isfinite(hiRaw))
        return {1, 1};
    const int lo = std::max(int(std::min(loRaw, float(kBinCount))), 1);
    const int hi = std::min(int(std::min(hiRaw, float(kBinCount))), kBinCount - 1);
    return {lo, hi};
}

std::optional<BandAnalyzer::Result> BandAnalyzer::analyze(const float* frame, double now, float sampleRate)
{
    if (!plan_)
        return std::nullopt;

    float sumSquares = 0;
    for (int i = 0; i < kFrameSize; ++i) {
        float sample = frame[i];
        // A broken source must not poison the peaks and smoothing for good.
        if (std::isnan(sample))
            sample = 0;
        sample = std::clamp(sample, -1.0f, 1.0f);
        const float windowed = sample * window_[std::size_t(i)];
        frame_[std::size_t(i)] = windowed;
        sumSquares += windowed * windowed;
    }
    const float rms = std::sqrt(sumSquares / float(kFrameSize));
    if (rms > kSilenceThreshold)
        lastNonSilent_ = now;

    kiss_fftr(plan_, frame_.data(), spectrum_.data());
    // The packed layout holds twice the plain transform; bin 0 mixes DC and Nyquist.
    // Samples are limited to ±1, so the squares cannot overflow.
    auto magnitude = [](float re, float im) { return 2.0f * std::sqrt(re * re + im * im); };
    magnitudes_[0] = magnitude(spectrum_[0].r, spectrum_[kBinCount].r);
    for (int k = 1; k < kBinCount; ++k)
        magnitudes_[std::size_t(k)] = magnitude(spectrum_[std::size_t(k)].r, spectrum_[std::size_t(k)].i);

    for (int b = 0; b < kBandCount; ++b) {
        const auto [lo, hi] = binRange(b, sampleRate);
        float level = 0;
        if (hi > lo) {
            float sum = 0;
            for (int k = lo; k <= hi; ++k) {
                const float m = magnitudes_[std::size_t(k)] / float(kBinCount);
                sum += m * m;
            }
            const float bandRms = std::sqrt(sum / float(hi - lo + 1));
            float& peak = peaks_[std::size_t(b)];
            peak = std::max(std::max(bandRms, peak * kPeakDecay), kPeakFloor);
            const float norm = bandRms / peak;
            const float gate = std::clamp((bandRms - kGateOffset) / kGateWidth, 0.0f, 1.0f);
            level = std::clamp(norm * gate, 0.0f, 1.0f);
        }
        float& smoothed = smoothed_[std::size_t(b)];
        const float rate = level > smoothed ? kRise : kFall;
        smoothed = smoothed + (level - smoothed) * rate;
    }

    const bool live = lastNonSilent_ && (now - *lastNonSilent_) < kSilenceTimeout;
    return Result{smoothed_, live};
}
