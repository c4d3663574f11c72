// What one PropertiesChanged costs the program, by sender: a player that is
// not followed (another real player, paused), the followed Music player, and
// a proxy. On a private bus with the real player directory and notification
// center; the fake players send from threads of their own. The figure is the
// process's CPU time per signal, less the same signals sent with nobody
// listening (the senders' own cost), in microseconds.
#include "platform/mpris/MprisNotificationCenter.h"
#include "platform/mpris/MprisPlayerDirectory.h"
#include "support/FakeMprisPlayer.h"
#include "support/TestContext.h"

#include <QCoreApplication>
#include <QDBusMessage>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <thread>

namespace {

constexpr int kSignals = 400;

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

FakeMprisPlayer::Track track(int i)
{
    return {QStringLiteral("/t/%1").arg(i),
            QStringLiteral("Title %1").arg(i),
            {QStringLiteral("Artist"), QStringLiteral("Another Artist")},
            QStringLiteral("An Album Name"),
            215'000'000 + i,
            QStringLiteral("https://i.example/art/%1.jpg").arg(i)};
}

// Sends the signals and waits until every one of them has been handled here:
// the player's answer to a call comes after what it sent before.
double cpuForSignals(MprisTestBus& bus, FakeMprisPlayer& sender)
{
    const double before = processCpuSeconds();
    for (int i = 0; i < kSignals; ++i)
        sender.setTrack(track(i));
    QDBusMessage ping =
        QDBusMessage::createMethodCall(sender.busName(), QStringLiteral("/org/mpris/MediaPlayer2"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ping.setArguments({QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Identity")});
    bus.connection().call(ping, QDBus::Block, 5000);
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return processCpuSeconds() - before;
}

enum class Sender { notFollowed, followed, proxy };

void signalCost(benchmark::State& state, Sender which)
{
    TestContext test;
    MprisTestBus bus;
    if (!bus.isRunning()) {
        state.SkipWithError("dbus-daemon did not start");
        return;
    }
    FakeMprisPlayer spotify(bus.address(), QStringLiteral("org.mpris.MediaPlayer2.spotify"), QStringLiteral("Spotify"));
    FakeMprisPlayer music(bus.address(), QStringLiteral("org.mpris.MediaPlayer2.vlc"),
                          QStringLiteral("VLC media player"));
    FakeMprisPlayer other(bus.address(), QStringLiteral("org.mpris.MediaPlayer2.mpv"), QStringLiteral("mpv"));
    FakeMprisPlayer proxy(bus.address(), QStringLiteral("org.mpris.MediaPlayer2.playerctld"),
                          QStringLiteral("playerctld"));
    music.setStatus(QStringLiteral("Playing"));
    other.setStatus(QStringLiteral("Paused"));
    FakeMprisPlayer& sender = which == Sender::notFollowed ? other : which == Sender::followed ? music : proxy;

    // The senders' own cost, with nobody listening.
    cpuForSignals(bus, sender);
    const double alone = cpuForSignals(bus, sender);

    auto players = std::make_shared<MprisPlayerDirectory>(bus.connection());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!(players->isSettled() && players->player(MprisRole::music)) && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!players->player(MprisRole::music) || players->player(MprisRole::music)->busName != music.busName()) {
        state.SkipWithError("the directory did not follow the playing player");
        return;
    }
    MprisNotificationCenter center(players);
    int posted = 0;
    QObject::connect(&center, &DistributedNotificationCenter::notificationPosted, [&posted] { ++posted; });
    cpuForSignals(bus, sender);

    double total = 0;
    for (auto _ : state) {
        const double cpu = cpuForSignals(bus, sender) - alone;
        state.SetIterationTime(std::max(cpu, 1e-9));
        total += cpu;
    }
    state.counters["us_per_signal"] = 1e6 * total / double(state.iterations()) / kSignals;
    state.counters["notifications"] = posted;
}

void BM_SignalFromAPlayerNotFollowed(benchmark::State& state) { signalCost(state, Sender::notFollowed); }
void BM_SignalFromTheFollowedPlayer(benchmark::State& state) { signalCost(state, Sender::followed); }
void BM_SignalFromAProxy(benchmark::State& state) { signalCost(state, Sender::proxy); }

BENCHMARK(BM_SignalFromAPlayerNotFollowed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SignalFromTheFollowedPlayer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SignalFromAProxy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
