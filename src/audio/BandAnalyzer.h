#pragma once

#include <kissfft/kiss_fftr.h>

#include <array>
#include <optional>
#include <utility>

// Turns the newest 1024 mono samples into four smoothed band levels (bass,
// low-mid, high-mid, treble; each 0 to 1) and a liveness flag. Pure: no
// threads, no clock of its own; the caller passes a monotonic time. Keeps its
// peaks, smoothing and last loud moment from step to step.
class BandAnalyzer {
public:
    static constexpr int kFrameSize = 1024;
    static constexpr int kBinCount = kFrameSize / 2;
    static constexpr int kBandCount = 4;
    static constexpr float kSilenceThreshold = 0.0005f;
    static constexpr double kSilenceTimeout = 2.0;
    static constexpr float kPeakDecay = 0.992f;
    static constexpr float kPeakFloor = 0.01f;
    static constexpr float kGateOffset = 0.001f;
    static constexpr float kGateWidth = 0.005f;
    static constexpr float kRise = 0.3f;
    static constexpr float kFall = 0.12f;

    struct BandEdges {
        float low;
        float high;
    };
    static constexpr std::array<BandEdges, kBandCount> kBands{BandEdges{20, 250}, BandEdges{250, 1000},
                                                              BandEdges{1000, 4000}, BandEdges{4000, 12000}};

    using Bands = std::array<float, kBandCount>;
    struct Result {
        Bands bands;
        bool isLive;
    };

    BandAnalyzer();
    ~BandAnalyzer();
    BandAnalyzer(const BandAnalyzer&) = delete;
    BandAnalyzer& operator=(const BandAnalyzer&) = delete;

    // One step over kFrameSize samples, oldest first. Nothing without an FFT plan.
    std::optional<Result> analyze(const float* frame, double now, float sampleRate);

    // The first and last bin of a band at a rate; empty when last <= first.
    static std::pair<int, int> binRange(int band, float sampleRate);

    // Twice the plain transform's magnitude for bins 1 to 511, as of the last step.
    const std::array<float, kBinCount>& magnitudes() const { return magnitudes_; }
    const Bands& peakBands() const { return peaks_; }
    const Bands& smoothedBands() const { return smoothed_; }
    std::optional<double> lastNonSilentTime() const { return lastNonSilent_; }

private:
    kiss_fftr_cfg plan_ = nullptr;
    std::array<float, kFrameSize> window_{};
    std::array<float, kFrameSize> frame_{};
    std::array<kiss_fft_cpx, kBinCount + 1> spectrum_{};
    std::array<float, kBinCount> magnitudes_{};
    Bands smoothed_{0, 0, 0, 0};
    Bands peaks_{kPeakFloor, kPeakFloor, kPeakFloor, kPeakFloor};
    std::optional<double> lastNonSilent_;
};
