// One selection pass of the now-playing service against two players that
// answer at once: the cost of the service's own work around the polls (script
// texts, answer parsing, property writes, the queued log lines), without any
// player latency.
#include "nowplaying/NowPlayingService.h"
#include "platform/AppContext.h"
#include "platform/Clipboard.h"
#include "platform/DebugLog.h"
#include "platform/PlayerScripts.h"
#include "platform/ScriptRunner.h"
#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

class RunningPlayers final : public Workspace {
public:
    bool isRunning(const QString&) const override { return true; }
    bool open(const QUrl&) override { return true; }
};

class NullClipboard final : public Clipboard {
public:
    void setText(const QString&) override {}
    QString text() const override { return {}; }
};

// Both players paused, or both stopped.
class InstantPlayers final : public ScriptRunner {
public:
    explicit InstantPlayers(bool paused)
        : paused_(paused)
    {}
    using ScriptRunner::run;
    std::optional<QString> run(const QString& source, int) override
    {
        if (!paused_)
            return QStringLiteral("STOPPED");
        if (source == musicPoll_)
            return QStringLiteral("Song|||Band|||Album|||215.5|||12.5|||false|||4711");
        if (source == spotifyPoll_)
            return QStringLiteral("Other|||Band|||Album|||215500|||12.5|||false|||https://i.example/a.jpg");
        return std::nullopt;
    }

private:
    bool paused_;
    QString musicPoll_ = PlayerScripts::poll(PlayerScripts::App::music);
    QString spotifyPoll_ = PlayerScripts::poll(PlayerScripts::App::spotify);
};

struct Harness {
    explicit Harness(bool paused)
    {
        AppContext::Runtime runtime;
        auto clock = std::make_shared<ManualClock>();
        runtime.clock = clock;
        runtime.scheduler = std::make_unique<ManualScheduler>(clock);
        runtime.defaultsPath = folder.filePath(QStringLiteral("settings.json"));
        runtime.logPath = folder.filePath(QStringLiteral("debug.log"));
        context = std::make_unique<AppContext>(std::move(runtime));
        auto platform = Platform::standins();
        platform->workspace = std::make_unique<RunningPlayers>();
        platform->scriptRunner = std::make_unique<InstantPlayers>(paused);
        platform->clipboard = std::make_unique<NullClipboard>();
        context->setPlatform(std::move(platform));
        service = std::make_unique<NowPlayingService>();
    }
    ~Harness()
    {
        service.reset();
        context.reset();
    }

    QTemporaryDir folder;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<NowPlayingService> service;
};

// Music active and paused, Spotify paused: Music is asked in steps 2 and 4,
// Spotify in step 5, and Music's paused answer is taken in step 7.
void BM_RefreshBothPaused(benchmark::State& state)
{
    Harness harness(true);
    for (auto _ : state)
        harness.service->refresh();
    harness.context->log().drain();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RefreshBothPaused);

// Both running and stopped: four polls, then the idle display (already shown).
void BM_RefreshBothStopped(benchmark::State& state)
{
    Harness harness(false);
    for (auto _ : state)
        harness.service->refresh();
    harness.context->log().drain();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RefreshBothStopped);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
