// What live capture costs the process over 20 s: a private PulseAudio plays a
// tone into its null sink, the audio bridge captures its monitor and a shown
// visualizer redraws at the Power User rate; against the same set-up idle
// (nothing playing, capture off). Reported as CPU time over wall time of this
// process (the sound server is not counted). Needs pulseaudio and pacat.
#include "audio/AudioBridge.h"
#include "audio/PowerModeManager.h"
#include "pill/VisualizerView.h"
#include "platform/AppContext.h"
#include "platform/SystemMixSource.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <sys/resource.h>

namespace {

constexpr int kSeconds = 20;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A throwaway sound server with a null sink, as the tests start it.
class SoundServer {
public:
    SoundServer()
    {
        for (const char* sub : {"runtime", "home"})
            QDir(dir_.path()).mkpath(QString::fromLatin1(sub));
        const QString script = dir_.filePath(QStringLiteral("server.pa"));
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        file.write(QStringLiteral("load-module module-null-sink sink_name=bench rate=48000 channels=2\n"
                                  "load-module module-native-protocol-unix auth-anonymous=1 socket=%1\n"
                                  "set-default-sink bench\n")
                       .arg(socket())
                       .toUtf8());
        file.close();
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir_.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        server_.setProcessEnvironment(env);
        server_.start(QStringLiteral("pulseaudio"),
                      {"-n", "--daemonize=no", "--system=no", "--exit-idle-time=-1", "--disallow-exit",
                       "--use-pid-file=no", "--disable-shm=yes", "--no-cpu-limit", "-F", script});
        for (int i = 0; i < 150 && !QFile::exists(socket()); ++i)
            QThread::msleep(100);
    }
    ~SoundServer()
    {
        player_.kill();
        player_.waitForFinished();
        server_.kill();
        server_.waitForFinished();
    }
    bool isRunning() const { return QFile::exists(socket()); }
    QString address() const { return QStringLiteral("unix:") + socket(); }

    void playTone(int seconds)
    {
        const QString path = dir_.filePath(QStringLiteral("tone.raw"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        std::vector<float> samples(std::size_t(48000 * seconds * 2));
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.4f * float(std::sin(2 * std::numbers::pi * 1000.0 * double(i / 2) / 48000.0));
        file.write(reinterpret_cast<const char*>(samples.data()), qint64(samples.size() * sizeof(float)));
        file.close();
        player_.start(QStringLiteral("pacat"),
                      {"--playback", "--raw", "--server=" + address(), "--device=bench", "--format=float32le",
                       "--rate=48000", "--channels=2", path});
    }

private:
    QString socket() const { return dir_.filePath(QStringLiteral("runtime/native")); }
    QTemporaryDir dir_;
    QProcess server_;
    QProcess player_;
};

void runFor(int seconds)
{
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_ProcessCpu(benchmark::State& state)
{
    const bool live = state.range(0) != 0;
    SoundServer server;
    if (!server.isRunning()) {
        state.SkipWithError("pulseaudio did not start");
        return;
    }
    QTemporaryDir home;
    AppContext::Runtime runtime = AppContext::systemRuntime();
    runtime.defaultsPath = home.filePath(QStringLiteral("settings.json"));
    runtime.logPath = home.filePath(QStringLiteral("debug.log"));
    AppContext context(std::move(runtime));
    auto platform = Platform::standins();
    platform->systemMixSource = SystemMixSource::createPulse(server.address());
    context.setPlatform(std::move(platform));

    PowerModeManager::shared().setManualMode(PowerMode::powerUser);
    VisualizerView view;
    view.show();
    if (live) {
        server.playTone(kSeconds + 5);
        view.setPlaying(true);
        AudioBridge::shared().setEnabled(true);
    }
    runFor(1); // settle in
    for (auto _ : state) {
        const double cpu = cpuSeconds();
        runFor(kSeconds);
        state.counters["cpu_percent"] = (cpuSeconds() - cpu) / kSeconds * 100.0;
    }
    state.counters["live"] = AudioBridge::shared().isLive() ? 1 : 0;
    AudioBridge::shared().stop();
}
BENCHMARK(BM_ProcessCpu)->ArgName("live")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
