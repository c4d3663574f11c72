// The program with live bars against cava, side by side in the same run: each
// on its own private PulseAudio (so neither sets the other's output latency),
// fed the same music-like signal by its own mpv; the program also under its
// own X server and session bus with a followed player playing a 240 s track.
// cava reads the null sink's monitor through pulse with 4 bars at 30 fps and
// raw output to /dev/null. Over several windows it reports each one's CPU
// (task clock of all threads over wall time, percent of one core) and
// wake-ups (voluntary and involuntary context switches of all threads per
// second), and the ratios. Beside them, on an X server of its own, runs a bare
// Qt widgets program that only moves four bars at 30 fps: the least any
// program drawn with Qt widgets pays for such a meter. Then the program alone
// in Low Power.
//
//   CavaComparisonBenchmark [windows] [seconds per window]
#include "platform/UserDefaults.h"
#include "support/ChildProcess.h"
#include "support/FakeMprisPlayer.h"
#include "support/PulseServer.h"
#include "support/X11Probe.h"
#include "support/XvfbServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <optional>
#include <random>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
    double cpuSeconds = 0;
    double switches = 0;
};

struct ThreadSample {
    QString name;
    Sample sample;
};

// Per thread alive now: run time (ns, from schedstat) and context switches
// of both kinds.
std::map<QString, ThreadSample> threadsOf(pid_t pid)
{
    std::map<QString, ThreadSample> threads;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        ThreadSample& thread = threads[tid];
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly))
            thread.name = QString::fromUtf8(comm.readAll().trimmed());
        QFile schedstat(tasks.filePath(tid + QStringLiteral("/schedstat")));
        if (schedstat.open(QIODevice::ReadOnly))
            thread.sample.cpuSeconds = schedstat.readAll().split(' ').value(0).toDouble() / 1e9;
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                thread.sample.switches += line.mid(line.indexOf(':') + 1).trimmed().toDouble();
    }
    return threads;
}

// Summed over the threads alive now.
std::optional<Sample> sampleOf(pid_t pid)
{
    if (!QDir(QStringLiteral("/proc/%1/task").arg(pid)).exists())
        return std::nullopt;
    Sample sum;
    for (const auto& [tid, thread] : threadsOf(pid)) {
        sum.cpuSeconds += thread.sample.cpuSeconds;
        sum.switches += thread.sample.switches;
    }
    return sum;
}

// Where a process spends its time and wake-ups, thread by thread, over one
// more window.
void printThreads(const char* who, pid_t pid, double seconds)
{
    const auto before = threadsOf(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const auto after = threadsOf(pid);
    std::printf("%s by thread over %.0f s:\n", who, seconds);
    for (const auto& [tid, thread] : after) {
        const auto was = before.find(tid);
        const Sample start = was == before.end() ? Sample{} : was->second.sample;
        const double cpu = 100 * (thread.sample.cpuSeconds - start.cpuSeconds) / seconds;
        const double wakeups = (thread.sample.switches - start.switches) / seconds;
        if (cpu >= 0.01 || wakeups >= 0.5)
            std::printf("  %-16s %6.2f %% %7.1f wk/s\n", qPrintable(thread.name), cpu, wakeups);
    }
}

// About 30 s of something like music: a 128 bpm kick, hats, a bass line and a
// slowly moving chord, so every band moves.
bool writeMusic(const QString& path)
{
    constexpr int rate = 48000;
    constexpr int seconds = 30;
    const double beat = 60.0 / 128;
    std::mt19937 noise(7);
    std::uniform_real_distribution<double> hiss(-1, 1);
    std::vector<qint16> samples(size_t(rate) * seconds * 2);
    const double bass[] = {55.0, 55.0, 65.41, 49.0};
    for (size_t i = 0; i < samples.size() / 2; ++i) {
        const double t = double(i) / rate;
        const double inBeat = std::fmod(t, beat);
        const double kick =
            std::exp(-inBeat * 18) * std::sin(2 * std::numbers::pi * (50 + 80 * std::exp(-inBeat * 30)) * inBeat);
        const double inHalf = std::fmod(t + beat / 2, beat);
        const double hat = std::exp(-inHalf * 60) * hiss(noise) * 0.3;
        const double note = bass[int(t / (beat * 4)) % 4];
        const double line = 0.35 * std::sin(2 * std::numbers::pi * note * t) * (0.6 + 0.4 * std::exp(-inBeat * 4));
        const double swell = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * t / 8);
        const double chord = 0.12 * swell
            * (std::sin(2 * std::numbers::pi * 440 * t) + std::sin(2 * std::numbers::pi * 554.37 * t)
               + std::sin(2 * std::numbers::pi * 659.25 * t) + 0.5 * std::sin(2 * std::numbers::pi * 1760 * t));
        const double v = std::clamp(0.6 * kick + hat + line + chord, -1.0, 1.0);
        samples[2 * i] = samples[2 * i + 1] = qint16(v * 26000);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    auto u32 = [&](quint32 v) { file.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](quint16 v) { file.write(reinterpret_cast<const char*>(&v), 2); };
    const quint32 bytes = quint32(samples.size() * 2);
    file.write("RIFF");
    u32(36 + bytes);
    file.write("WAVEfmt ");
    u32(16);
    u16(1);
    u16(2);
    u32(rate);
    u32(rate * 4);
    u16(4);
    u16(16);
    file.write("data");
    u32(bytes);
    file.write(reinterpret_cast<const char*>(samples.data()), bytes);
    return true;
}

// The output's configured latency in microseconds, as pactl reports it.
std::optional<long> sinkLatency(const PulseServer& pulse)
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("--server=") + pulse.address(), QStringLiteral("list"), QStringLiteral("sinks")});
    if (!pactl.waitForFinished(5000))
        return std::nullopt;
    const auto match =
        QRegularExpression(QStringLiteral("configured (\\d+) usec")).match(QString::fromUtf8(pactl.readAll()));
    return match.hasMatch() ? std::optional<long>(match.captured(1).toLong()) : std::nullopt;
}

QString latencyText(const std::optional<long>& us)
{
    return us ? QStringLiteral("%1 ms").arg(double(*us) / 1000, 0, 'f', 1) : QStringLiteral("?");
}

// A private folder of client settings: no autospawn, nothing of the user's.
struct ClientHome {
    QTemporaryDir dir;
    QMap<QByteArray, QByteArray> environment(const PulseServer& pulse) const
    {
        return {{"PULSE_SERVER", pulse.address().toLocal8Bit()},
                {"PULSE_CLIENTCONFIG", (dir.path() + QStringLiteral("/client.conf")).toLocal8Bit()},
                {"HOME", dir.path().toLocal8Bit()},
                {"XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toLocal8Bit()},
                {"XDG_STATE_HOME", (dir.path() + QStringLiteral("/state")).toLocal8Bit()},
                {"XDG_RUNTIME_DIR", dir.path().toLocal8Bit()}};
    }
    ClientHome()
    {
        QFile config(dir.path() + QStringLiteral("/client.conf"));
        if (config.open(QIODevice::WriteOnly))
            config.write("autospawn = no\n");
    }
};

std::unique_ptr<ChildProcess> startMpv(const QString& music, const PulseServer& pulse, const ClientHome& home)
{
    ChildProcess::Options options;
    options.arguments = {QStringLiteral("mpv"),
                         QStringLiteral("--no-config"),
                         QStringLiteral("--no-video"),
                         QStringLiteral("--really-quiet"),
                         QStringLiteral("--ao=pulse"),
                         QStringLiteral("--loop-file=inf"),
                         music};
    options.environment = home.environment(pulse);
    auto mpv = std::make_unique<ChildProcess>(options);
    return mpv->started() ? std::move(mpv) : nullptr;
}

// The program under its own X server and bus, a followed player playing.
struct Program {
    XvfbServer xvfb;
    MprisTestBus bus;
    ClientHome home;
    std::unique_ptr<FakeMprisPlayer> player;
    std::unique_ptr<ChildProcess> process;

    bool start(const PulseServer& pulse, const QString& mode, bool liveBars)
    {
        if (!xvfb.isRunning() || !bus.isRunning())
            return false;
        {
            UserDefaults defaults(home.dir.path() + QStringLiteral("/config/orvella/settings.json"));
            defaults.setBool(QStringLiteral("orvella_onboarding_complete"), true);
            defaults.setBool(QStringLiteral("com.quillfen.orvella.audio.live_visualizer_enabled"), liveBars);
            defaults.setString(QStringLiteral("com.quillfen.orvella.power.manualMode"), mode);
        }
        player = std::make_unique<FakeMprisPlayer>(bus.address(), QStringLiteral("org.mpris.MediaPlayer2.spotify"),
                                                   QStringLiteral("Spotify"));
        // A title that fits: the title stands still.
        player->setTrack({QStringLiteral("/org/mpris/t1"),
                          QStringLiteral("Song"),
                          {QStringLiteral("Band")},
                          QStringLiteral("Album"),
                          240'000'000,
                          QString()});
        player->setStatus(QStringLiteral("Playing"));
        ChildProcess::Options options;
        options.arguments = {QStringLiteral(ORVELLA_BINARY)};
        options.environment = home.environment(pulse);
        options.environment.insert("DISPLAY", xvfb.display().toLatin1());
        options.environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address().toLatin1());
        options.environment.insert("QT_QPA_PLATFORM", "xcb");
        // Where the program's own output goes, to look into a run.
        options.outputFile = qgetenv("ORVELLA_BENCH_PROGRAM_OUTPUT");
        process = std::make_unique<ChildProcess>(options);
        X11Probe probe(xvfb.display());
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (!probe.findWindowByClass(QStringLiteral("orvella")) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return process->started();
    }
};

// The yardstick: four bars at 30 fps in a bare Qt widgets window.
struct BareMeter {
    XvfbServer xvfb;
    QTemporaryDir home;
    std::unique_ptr<ChildProcess> process;

    bool start()
    {
        if (!xvfb.isRunning())
            return false;
        ChildProcess::Options options;
        options.arguments = {QStringLiteral(ORVELLA_BARE_METER_BINARY)};
        options.environment = {{"HOME", home.path().toLocal8Bit()},
                               {"XDG_RUNTIME_DIR", home.path().toLocal8Bit()},
                               {"DISPLAY", xvfb.display().toLatin1()}};
        options.environment.insert("QT_QPA_PLATFORM", "xcb");
        process = std::make_unique<ChildProcess>(options);
        return process->started();
    }
};

struct Rates {
    double cpuPercent = 0;
    double wakeups = 0;
};

void measure(const std::vector<pid_t>& pids, double seconds, std::vector<Rates>& out)
{
    std::vector<std::optional<Sample>> before;
    for (pid_t pid : pids)
        before.push_back(sampleOf(pid));
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    out.clear();
    for (std::size_t i = 0; i < pids.size(); ++i) {
        const auto after = sampleOf(pids[i]);
        Rates rates;
        if (before[i] && after) {
            rates.cpuPercent = 100 * (after->cpuSeconds - before[i]->cpuSeconds) / wall;
            rates.wakeups = (after->switches - before[i]->switches) / wall;
        }
        out.push_back(rates);
    }
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int windows = argc > 1 ? std::max(1, atoi(argv[1])) : 6;
    const double seconds = argc > 2 ? std::max(1.0, atof(argv[2])) : 10;
    for (const char* tool : {"cava", "mpv", "pactl"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::printf("skipped: %s is not installed (Debian package \"%s\")\n", tool, tool);
            return 0;
        }
    }
    QTemporaryDir work;
    const QString music = work.path() + QStringLiteral("/music.wav");
    if (!writeMusic(music))
        return 1;

    // Side by side: the program in Power User with live bars, cava at 4 bars, 30 fps.
    {
        PulseServer programPulse;
        PulseServer cavaPulse;
        if (!programPulse.isRunning() || !cavaPulse.isRunning()) {
            std::printf("skipped: PulseAudio did not start\n");
            return 0;
        }
        ClientHome programMpvHome, cavaMpvHome, cavaHome;
        auto programMpv = startMpv(music, programPulse, programMpvHome);
        auto cavaMpv = startMpv(music, cavaPulse, cavaMpvHome);
        if (!programMpv || !cavaMpv) {
            std::printf("skipped: mpv did not start\n");
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const auto programSinkBefore = sinkLatency(programPulse);
        const auto cavaSinkBefore = sinkLatency(cavaPulse);

        QFile config(work.path() + QStringLiteral("/cava.conf"));
        if (!config.open(QIODevice::WriteOnly))
            return 1;
        config.write(QStringLiteral("[general]\nbars = 4\nframerate = 30\n[input]\nmethod = pulse\nsource = %1\n"
                                    "[output]\nmethod = raw\nraw_target = /dev/null\ndata_format = binary\n")
                         .arg(cavaPulse.monitorName())
                         .toUtf8());
        config.close();
        ChildProcess::Options cavaOptions;
        cavaOptions.arguments = {QStringLiteral("cava"), QStringLiteral("-p"), config.fileName()};
        cavaOptions.environment = cavaHome.environment(cavaPulse);
        ChildProcess cava(cavaOptions);
        Program program;
        BareMeter bare;
        if (!cava.started() || !program.start(programPulse, QStringLiteral("powerUser"), true) || !bare.start()) {
            std::printf("skipped: cava, Xvfb, dbus-daemon, the program or the bare meter did not start\n");
            return 0;
        }
        // Start-up, the first polls and capture set-up.
        std::this_thread::sleep_for(std::chrono::seconds(4));
        const auto programSinkDuring = sinkLatency(programPulse);
        const auto cavaSinkDuring = sinkLatency(cavaPulse);

        std::printf("Power User, live bars, against cava (4 bars, 30 fps), %d windows of %.0f s\n", windows, seconds);
        std::printf("%-8s %10s %10s %10s %10s %8s %8s %10s %8s\n", "window", "prog cpu%", "cava cpu%", "prog wk/s",
                    "cava wk/s", "cpu x", "wake x", "bare cpu%", "bare x");
        std::vector<double> cpuRatios, wakeRatios, programCpu, cavaCpu, programWake, cavaWake, bareCpu, bareRatios;
        std::vector<Rates> rates;
        for (int w = 0; w < windows; ++w) {
            measure({program.process->pid(), cava.pid(), bare.process->pid()}, seconds, rates);
            const double cpuRatio = rates[1].cpuPercent > 0 ? rates[0].cpuPercent / rates[1].cpuPercent : 0;
            const double wakeRatio = rates[1].wakeups > 0 ? rates[0].wakeups / rates[1].wakeups : 0;
            const double bareRatio = rates[1].cpuPercent > 0 ? rates[2].cpuPercent / rates[1].cpuPercent : 0;
            std::printf("%-8d %10.2f %10.2f %10.0f %10.0f %8.2f %8.2f %10.2f %8.2f\n", w + 1, rates[0].cpuPercent,
                        rates[1].cpuPercent, rates[0].wakeups, rates[1].wakeups, cpuRatio, wakeRatio,
                        rates[2].cpuPercent, bareRatio);
            bareCpu.push_back(rates[2].cpuPercent);
            bareRatios.push_back(bareRatio);
            cpuRatios.push_back(cpuRatio);
            wakeRatios.push_back(wakeRatio);
            programCpu.push_back(rates[0].cpuPercent);
            cavaCpu.push_back(rates[1].cpuPercent);
            programWake.push_back(rates[0].wakeups);
            cavaWake.push_back(rates[1].wakeups);
        }
        std::printf("median   %10.2f %10.2f %10.0f %10.0f %8.2f %8.2f   (cpu ratio %.2f-%.2f, wake ratio %.2f-%.2f)\n",
                    median(programCpu), median(cavaCpu), median(programWake), median(cavaWake), median(cpuRatios),
                    median(wakeRatios), *std::min_element(cpuRatios.begin(), cpuRatios.end()),
                    *std::max_element(cpuRatios.begin(), cpuRatios.end()),
                    *std::min_element(wakeRatios.begin(), wakeRatios.end()),
                    *std::max_element(wakeRatios.begin(), wakeRatios.end()));
        std::printf("bare Qt meter: %.2f %% of a core, %.2f times cava (%.2f-%.2f)\n", median(bareCpu),
                    median(bareRatios), *std::min_element(bareRatios.begin(), bareRatios.end()),
                    *std::max_element(bareRatios.begin(), bareRatios.end()));
        printThreads("the program", program.process->pid(), seconds);
        printThreads("cava", cava.pid(), seconds);
        std::printf("sink latency, program's server: %s with mpv alone, %s while the program captures\n",
                    qPrintable(latencyText(programSinkBefore)), qPrintable(latencyText(programSinkDuring)));
        std::printf("sink latency, cava's server:    %s with mpv alone, %s while cava captures\n",
                    qPrintable(latencyText(cavaSinkBefore)), qPrintable(latencyText(cavaSinkDuring)));
    }

    // Low Power: no meter, no capture; a 240 s track whose title fits.
    {
        PulseServer pulse;
        ClientHome mpvHome;
        auto mpv = pulse.isRunning() ? startMpv(music, pulse, mpvHome) : nullptr;
        Program program;
        if (!mpv || !program.start(pulse, QStringLiteral("lowPower"), true)) {
            std::printf("skipped: Low Power run did not start\n");
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::seconds(4));
        std::printf("Low Power while playing, %d windows of %.0f s\n", windows, seconds);
        std::vector<double> cpu, wake;
        std::vector<Rates> rates;
        for (int w = 0; w < windows; ++w) {
            measure({program.process->pid()}, seconds, rates);
            std::printf("window %d: %.3f %% of a core, %.1f wake-ups/s\n", w + 1, rates[0].cpuPercent,
                        rates[0].wakeups);
            cpu.push_back(rates[0].cpuPercent);
            wake.push_back(rates[0].wakeups);
        }
        std::printf("median: %.3f %% of a core, %.1f wake-ups/s\n", median(cpu), median(wake));
        printThreads("the program", program.process->pid(), seconds);
    }
    return 0;
}
