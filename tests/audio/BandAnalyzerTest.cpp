#include "audio/BandAnalyzer.h"

#include "AudioSignals.h"

#include <gtest/gtest.h>

#include <complex>
#include <limits>
#include <set>

namespace {

constexpr int N = BandAnalyzer::kFrameSize;

// Feeds a steady tone for `steps` analysis steps of one 30 Hz hop each.
BandAnalyzer::Result runTone(BandAnalyzer& analyzer, double frequency, float rate, int steps, float amplitude = 0.5f,
                             double start = 100.0)
{
    BandAnalyzer::Result result{};
    const int hop = int(rate / 30);
    for (int s = 0; s < steps; ++s) {
        const auto frame = AudioSignals::tone(frequency, rate, N, 1, amplitude, long(s) * hop);
        result = *analyzer.analyze(frame.data(), start + s / 30.0, rate);
    }
    return result;
}

TEST(BandAnalyzer, MagnitudesAreTwiceThePlainTransformOfTheWindowedFrame)
{
    // A mix of tones and a little deterministic noise.
    std::vector<float> frame(N);
    unsigned seed = 12345;
    for (int n = 0; n < N; ++n) {
        seed = seed * 1103515245u + 12345u;
        const double noise = (double((seed >> 8) & 0xffff) / 65535.0 - 0.5) * 0.05;
        frame[std::size_t(n)] = float(0.4 * std::sin(2 * std::numbers::pi * 37.3 * n / N)
                                      + 0.2 * std::cos(2 * std::numbers::pi * 201.0 * n / N) + noise);
    }
    BandAnalyzer analyzer;
    ASSERT_TRUE(analyzer.analyze(frame.data(), 0, 48000));

    double largest = 0;
    std::vector<double> reference(BandAnalyzer::kBinCount);
    for (int k = 1; k < BandAnalyzer::kBinCount; ++k) {
        std::complex<double> sum = 0;
        for (int n = 0; n < N; ++n) {
            const double w = std::sqrt(2.0 / 3.0) * (1 - std::cos(2 * std::numbers::pi * n / N));
            sum += w * double(frame[std::size_t(n)]) * std::polar(1.0, -2 * std::numbers::pi * k * n / N);
        }
        reference[std::size_t(k)] = 2 * std::abs(sum);
        largest = std::max(largest, reference[std::size_t(k)]);
    }
    for (int k = 1; k < BandAnalyzer::kBinCount; ++k)
        EXPECT_NEAR(analyzer.magnitudes()[std::size_t(k)], reference[std::size_t(k)], largest * 1e-4) << "bin " << k;
}

TEST(BandAnalyzer, BinRangesAtCommonRates)
{
    // At 48 kHz: bins 1-5, 5-21, 21-85, 85-256; neighbours share their edge bin.
    const std::pair<int, int> at48k[] = {{1, 5}, {5, 21}, {21, 85}, {85, 256}};
    const std::pair<int, int> at44k[] = {{1, 5}, {5, 23}, {23, 92}, {92, 278}};
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(BandAnalyzer::binRange(b, 48000), at48k[b]) << b;
        EXPECT_EQ(BandAnalyzer::binRange(b, 44100), at44k[b]) << b;
    }
}

struct ToneCase {
    float rate;
    double frequency;
    std::set<int> high;
    std::set<int> silent;
};

class BandAnalyzerTone : public ::testing::TestWithParam<ToneCase> {};

TEST_P(BandAnalyzerTone, LiftsItsOwnBandAndLeavesDistantOnesAtZero)
{
    const ToneCase& c = GetParam();
    BandAnalyzer analyzer;
    const BandAnalyzer::Result result = runTone(analyzer, c.frequency, c.rate, 30);
    for (int b = 0; b < 4; ++b) {
        if (c.high.count(b)) {
            EXPECT_GT(result.bands[std::size_t(b)], 0.95f) << "band " << b;
        }
        if (c.silent.count(b)) {
            EXPECT_EQ(result.bands[std::size_t(b)], 0.0f) << "band " << b;
        }
        EXPECT_GE(result.bands[std::size_t(b)], 0.0f);
        EXPECT_LE(result.bands[std::size_t(b)], 1.0f);
    }
    EXPECT_TRUE(result.isLive);
}

INSTANTIATE_TEST_SUITE_P(Tones, BandAnalyzerTone,
                         ::testing::Values(ToneCase{48000, 100, {0}, {2, 3}}, ToneCase{48000, 500, {1}, {3}},
                                           ToneCase{48000, 1000, {1, 2}, {0, 3}}, ToneCase{48000, 2000, {2}, {0}},
                                           ToneCase{48000, 8000, {3}, {0, 1}}, ToneCase{44100, 100, {0}, {2, 3}},
                                           ToneCase{44100, 500, {1}, {3}}, ToneCase{44100, 1000, {1, 2}, {0, 3}},
                                           ToneCase{44100, 2000, {2}, {0}}, ToneCase{44100, 8000, {3}, {0, 1}}),
                         [](const ::testing::TestParamInfo<ToneCase>& param) {
                             return std::to_string(int(param.param.frequency)) + "Hz_at_"
                                 + std::to_string(int(param.param.rate));
                         });

TEST(BandAnalyzer, SilenceReadsZeroAndLivenessLastsTwoSecondsAfterTheLastLoudFrame)
{
    BandAnalyzer analyzer;
    const std::vector<float> zeros(N, 0.0f);
    auto silent = *analyzer.analyze(zeros.data(), 10.0, 48000);
    EXPECT_FALSE(silent.isLive); // never heard anything
    EXPECT_EQ(silent.bands, (BandAnalyzer::Bands{0, 0, 0, 0}));

    runTone(analyzer, 440, 48000, 1, 0.5f, 20.0);
    EXPECT_TRUE(analyzer.analyze(zeros.data(), 21.999, 48000)->isLive);
    EXPECT_FALSE(analyzer.analyze(zeros.data(), 22.0, 48000)->isLive); // exactly 2 s
    EXPECT_TRUE(runTone(analyzer, 440, 48000, 1, 0.5f, 22.5).isLive);

    // At the threshold a frame counts as silent.
    BandAnalyzer quiet;
    const auto faint = AudioSignals::tone(440, 48000, N, 1, 0.0004f);
    EXPECT_FALSE(quiet.analyze(faint.data(), 5.0, 48000)->isLive);
}

TEST(BandAnalyzer, SmoothsUpByThirtyAndDownByTwelvePercent)
{
    BandAnalyzer analyzer;
    float expected = 0;
    for (int s = 0; s < 4; ++s) {
        const auto result = runTone(analyzer, 2000, 48000, 1, 0.5f, 1.0 + s / 30.0);
        expected += (1.0f - expected) * 0.3f;
        EXPECT_NEAR(result.bands[2], expected, 1e-4) << "step " << s;
    }
    const std::vector<float> zeros(N, 0.0f);
    for (int s = 0; s < 3; ++s) {
        const auto result = *analyzer.analyze(zeros.data(), 2.0 + s / 30.0, 48000);
        expected *= 0.88f;
        EXPECT_NEAR(result.bands[2], expected, 1e-4) << "falling step " << s;
    }
}

TEST(BandAnalyzer, QuieterPassageClimbsBackAsThePeakDecays)
{
    BandAnalyzer analyzer;
    runTone(analyzer, 2000, 48000, 60, 0.5f);
    const float loudPeak = analyzer.peakBands()[2];
    // A tenth of the level: the band reads low at first, then rises as the peak decays.
    float previous = 2;
    float lowest = 2, last = 0;
    for (int s = 0; s < 400; ++s) {
        const auto frame = AudioSignals::tone(2000, 48000, N, 1, 0.05f, long(s) * 1600);
        const float level = analyzer.analyze(frame.data(), 10 + s / 30.0, 48000)->bands[2];
        lowest = std::min(lowest, level);
        last = level;
        if (s > 60) {
            EXPECT_GE(level, previous - 1e-5f) << "step " << s;
        }
        previous = level;
    }
    EXPECT_LT(lowest, 0.2f);
    EXPECT_GT(last, 0.9f);
    EXPECT_LT(analyzer.peakBands()[2], loudPeak);
}

TEST(BandAnalyzer, VeryQuietSoundReadsZeroWhateverThePeak)
{
    BandAnalyzer analyzer;
    // Band RMS about 0.0008: below the gate's offset.
    const BandAnalyzer::Result result = runTone(analyzer, 2000, 48000, 30, 0.0012f);
    EXPECT_EQ(result.bands[2], 0.0f);
}

TEST(BandAnalyzer, BrokenSamplesNeverPoisonTheState)
{
    BandAnalyzer analyzer;
    std::vector<float> broken(N);
    for (int n = 0; n < N; ++n)
        broken[std::size_t(n)] = n % 3 == 0 ? std::numeric_limits<float>::quiet_NaN()
            : n % 3 == 1                    ? 1e30f
                                            : -std::numeric_limits<float>::infinity();
    for (int s = 0; s < 5; ++s) {
        const auto result = *analyzer.analyze(broken.data(), 1 + s / 30.0, 48000);
        for (float band : result.bands) {
            EXPECT_TRUE(std::isfinite(band));
            EXPECT_GE(band, 0.0f);
            EXPECT_LE(band, 1.0f);
        }
    }
    // Afterwards a plain tone is read as usual.
    const auto result = runTone(analyzer, 2000, 48000, 200, 0.5f, 10.0);
    EXPECT_GT(result.bands[2], 0.9f);
    for (float peak : analyzer.peakBands())
        EXPECT_TRUE(std::isfinite(peak));
}

TEST(BandAnalyzer, BassCollapsesWhenBinsAreWiderThan125Hz)
{
    BandAnalyzer analyzer;
    const auto [lo, hi] = BandAnalyzer::binRange(0, 192000);
    EXPECT_LE(hi, lo);
    const BandAnalyzer::Result result = runTone(analyzer, 100, 192000, 30);
    EXPECT_EQ(result.bands[0], 0.0f);
    EXPECT_EQ(analyzer.peakBands()[0], BandAnalyzer::kPeakFloor);
    // Nonsense rates collapse every band instead of misbehaving.
    for (float rate : {0.0f, -1.0f, std::numeric_limits<float>::infinity()})
        for (int b = 0; b < 4; ++b) {
            const auto [l, h] = BandAnalyzer::binRange(b, rate);
            EXPECT_LE(h, l) << rate;
        }
}

} // namespace
