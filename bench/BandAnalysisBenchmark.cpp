// The per-hop cost of live audio: one analysis step (window, FFT, four bands,
// smoothing) and the capture callback for one 30 Hz hop of stereo 48 kHz
// frames, with the heap allocations each makes. Budget: a hop is 33 ms; the
// step should stay under 20 µs, and the callback must not allocate.
#include "audio/AudioCaptureService.h"
#include "audio/BandAnalyzer.h"
#include "platform/AppContext.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>
#include <vector>

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

std::vector<float> tone(int frames, int channels)
{
    std::vector<float> samples(std::size_t(frames * channels));
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            samples[std::size_t(f * channels + c)] =
                0.5f * float(std::sin(2 * std::numbers::pi * 1000.0 * f / 48000.0) + 0.1 * std::sin(f * 0.37));
    return samples;
}

void BM_AnalysisStep(benchmark::State& state)
{
    BandAnalyzer analyzer;
    const std::vector<float> frame = tone(BandAnalyzer::kFrameSize, 1);
    double now = 0;
    const long before = g_allocations.load();
    for (auto _ : state) {
        auto result = analyzer.analyze(frame.data(), now, 48000);
        benchmark::DoNotOptimize(result);
        now += 1.0 / 30;
    }
    state.counters["allocs/step"] =
        benchmark::Counter(double(g_allocations.load() - before) / double(state.iterations()));
}
BENCHMARK(BM_AnalysisStep);

struct Context {
    Context()
    {
        AppContext::Runtime runtime = AppContext::systemRuntime();
        runtime.defaultsPath = dir.filePath(QStringLiteral("settings.json"));
        runtime.logPath = dir.filePath(QStringLiteral("debug.log"));
        context = std::make_unique<AppContext>(std::move(runtime));
    }
    QTemporaryDir dir;
    std::unique_ptr<AppContext> context;
};

// The callback of the capture thread: all channels averaged into the ring, under its lock.
void BM_CaptureCallbackPerHop(benchmark::State& state)
{
    Context context;
    AudioCaptureService service(nullptr);
    const int channels = int(state.range(0));
    const std::vector<float> block = tone(1600, channels);
    const long before = g_allocations.load();
    for (auto _ : state)
        service.handleSamples(block.data(), block.size(), channels);
    state.counters["allocs/block"] =
        benchmark::Counter(double(g_allocations.load() - before) / double(state.iterations()));
    state.SetItemsProcessed(state.iterations() * 1600);
}
BENCHMARK(BM_CaptureCallbackPerHop)->Arg(2)->Arg(6);

// The whole sampler step as the service runs it: ring read under the lock,
// analysis and the hand-over to the main queue.
void BM_ServiceStep(benchmark::State& state)
{
    Context context;
    AudioCaptureService service(nullptr);
    const std::vector<float> block = tone(2048, 2);
    service.handleSamples(block.data(), block.size(), 2);
    int n = 0;
    for (auto _ : state) {
        service.sampleAndAnalyze();
        // Deliver the queued results now and then so the queue stays short.
        if (++n % 256 == 0) {
            state.PauseTiming();
            QCoreApplication::sendPostedEvents();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_ServiceStep);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
