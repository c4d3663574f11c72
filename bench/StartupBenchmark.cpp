// Start-up to the first painted status item, and resident memory once idle,
// for the real program beside a bare Qt widgets program, each under its own
// private X server and session bus. One iteration is one cold process start.
#include "support/ChildProcess.h"
#include "support/DbusSession.h"
#include "support/X11Probe.h"
#include "support/XvfbServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

// A window counts as painted once its pixels are no longer all one colour.
bool painted(const QImage& image)
{
    if (image.isNull())
        return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

long residentKiB(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void startUp(benchmark::State& state, const char* program, const char* windowClass)
{
    XvfbServer xvfb;
    DbusSession bus;
    if (!xvfb.isRunning() || !bus.isRunning()) {
        state.SkipWithError("Xvfb or dbus-daemon did not start");
        return;
    }
    X11Probe probe(xvfb.display());
    double rssTotal = 0;
    int samples = 0;
    for (auto _ : state) {
        QTemporaryDir home;
        ChildProcess::Options options;
        options.arguments = {QString::fromLatin1(program)};
        options.environment = {{"DISPLAY", xvfb.display().toLatin1()},
                               {"DBUS_SESSION_BUS_ADDRESS", bus.address().toLatin1()},
                               {"QT_QPA_PLATFORM", "xcb"},
                               {"HOME", home.path().toLocal8Bit()},
                               {"XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit()},
                               {"XDG_STATE_HOME", (home.path() + QStringLiteral("/state")).toLocal8Bit()},
                               {"XDG_RUNTIME_DIR", home.path().toLocal8Bit()}};
        const auto start = std::chrono::steady_clock::now();
        ChildProcess child(options);
        const auto deadline = start + std::chrono::seconds(20);
        bool shown = false;
        while (!shown && std::chrono::steady_clock::now() < deadline) {
            if (auto window = probe.findWindowByClass(QString::fromLatin1(windowClass)))
                shown = painted(probe.grab(window->id));
            if (!shown)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!shown) {
            state.SkipWithError("no painted window within 20 s");
            break;
        }
        state.SetIterationTime(elapsed);
        // Settled, nothing playing: what it holds while idle all day.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        rssTotal += double(residentKiB(child.pid()));
        ++samples;
    }
    if (samples > 0)
        state.counters["idle_rss_MiB"] = rssTotal / samples / 1024.0;
}

void BM_StartupOrvella(benchmark::State& state) { startUp(state, ORVELLA_BINARY, "orvella"); }
void BM_StartupBareQtWidgets(benchmark::State& state) { startUp(state, ORVELLA_BARE_QT_BINARY, "BareQtWidgets"); }

BENCHMARK(BM_StartupOrvella)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StartupBareQtWidgets)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
