// The whole program's CPU over 20 s: a followed player playing, a tone into
// the sound server, live capture on and the visualizer at the Power User
// rate; against the same program idle (no player, nothing playing, capture
// off). Each runs under its own private X server, session bus and sound
// server. Reported as the program's CPU time over wall time, in percent of
// one core.
#include "platform/UserDefaults.h"
#include "support/ChildProcess.h"
#include "support/FakeMprisPlayer.h"
#include "support/PulseServer.h"
#include "support/X11Probe.h"
#include "support/XvfbServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kSeconds = 20;

double cpuSecondsOf(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which may itself hold blanks.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields[11].toDouble() + fields[12].toDouble()) / ticks;
}

std::vector<float> tone(int seconds)
{
    std::vector<float> samples(size_t(48000 * seconds * 2));
    for (size_t i = 0; i < samples.size() / 2; ++i) {
        const float v = 0.5f * float(std::sin(2 * std::numbers::pi * 1000.0 * double(i) / 48000.0));
        samples[2 * i] = samples[2 * i + 1] = v;
    }
    return samples;
}

void runProgram(benchmark::State& state, bool playing)
{
    XvfbServer xvfb;
    MprisTestBus bus;
    PulseServer pulse;
    if (!xvfb.isRunning() || !bus.isRunning() || !pulse.isRunning()) {
        state.SkipWithError("Xvfb, dbus-daemon or PulseAudio did not start");
        return;
    }
    QTemporaryDir home;
    const QByteArray config = (home.path() + QStringLiteral("/config")).toLocal8Bit();
    {
        UserDefaults defaults(QString::fromLocal8Bit(config) + QStringLiteral("/orvella/settings.json"));
        defaults.setBool(QStringLiteral("orvella_onboarding_complete"), true);
        if (playing) {
            defaults.setBool(QStringLiteral("com.quillfen.orvella.audio.live_visualizer_enabled"), true);
            defaults.setString(QStringLiteral("com.quillfen.orvella.power.manualMode"), QStringLiteral("powerUser"));
        }
    }
    std::unique_ptr<FakeMprisPlayer> player;
    std::unique_ptr<ChildProcess> sound;
    if (playing) {
        player = std::make_unique<FakeMprisPlayer>(bus.address(), QStringLiteral("org.mpris.MediaPlayer2.spotify"),
                                                   QStringLiteral("Spotify"));
        player->setTrack({QStringLiteral("/org/mpris/t1"),
                          QStringLiteral("A Long Song Title That Scrolls Along"),
                          {QStringLiteral("Some Artist")},
                          QStringLiteral("Album"),
                          240'000'000,
                          QString()});
        player->setStatus(QStringLiteral("Playing"));
        sound = pulse.play(tone(kSeconds + 15));
    }

    ChildProcess::Options options;
    options.arguments = {QStringLiteral(ORVELLA_BINARY)};
    options.environment = {{"DISPLAY", xvfb.display().toLatin1()},
                           {"DBUS_SESSION_BUS_ADDRESS", bus.address().toLatin1()},
                           {"PULSE_SERVER", pulse.address().toLocal8Bit()},
                           {"QT_QPA_PLATFORM", "xcb"},
                           {"HOME", home.path().toLocal8Bit()},
                           {"XDG_CONFIG_HOME", config},
                           {"XDG_STATE_HOME", (home.path() + QStringLiteral("/state")).toLocal8Bit()},
                           {"XDG_RUNTIME_DIR", home.path().toLocal8Bit()}};
    ChildProcess program(options);
    X11Probe probe(xvfb.display());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!probe.findWindowByClass(QStringLiteral("orvella")) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Let start-up, the first polls and capture set-up pass.
    std::this_thread::sleep_for(std::chrono::seconds(3));

    for (auto _ : state) {
        const double before = cpuSecondsOf(program.pid());
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = cpuSecondsOf(program.pid()) - before;
        state.SetIterationTime(wall);
        state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / wall;
    }
    QFile log(home.path() + QStringLiteral("/state/orvella/debug.log"));
    if (log.open(QIODevice::ReadOnly))
        state.counters["capture_started"] = log.readAll().contains("global tap active") ? 1 : 0;
}

void BM_ProgramPlayingWithLiveCapture(benchmark::State& state) { runProgram(state, true); }
void BM_ProgramIdle(benchmark::State& state) { runProgram(state, false); }

BENCHMARK(BM_ProgramPlayingWithLiveCapture)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ProgramIdle)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
