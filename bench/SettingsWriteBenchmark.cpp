// What a settings change costs the thread that makes it, with a store as big
// as a long-used one (about 38 MB on disk, mostly statistics and history),
// against the whole-file write that now runs on the store's own thread.
#include "platform/UserDefaults.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype kBulkBytes = 28 * 1024 * 1024; // about 38 MB once encoded

void fill(UserDefaults& defaults)
{
    defaults.setData(QStringLiteral("stats"), QByteArray(kBulkBytes, 'x'));
    QVariantList history;
    for (int i = 0; i < 2000; ++i)
        history.append(QVariantMap{{QStringLiteral("title"), QStringLiteral("Song %1").arg(i)},
                                   {QStringLiteral("playedAt"), 1.7e9 + i}});
    defaults.setArray(QStringLiteral("history"), history);
    defaults.flush();
}

// One change on the caller's thread, while the writer keeps up in the background.
void BM_SetValueOnALargeStore(benchmark::State& state)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("settings.json")));
    fill(defaults);
    qint64 i = 0;
    for (auto _ : state)
        defaults.setInteger(QStringLiteral("count"), ++i);
    // Outside the timed loop.
    defaults.flush();
}
BENCHMARK(BM_SetValueOnALargeStore)->Unit(benchmark::kMicrosecond);

// One whole-file write, as every change used to cost the GUI thread.
void BM_WholeFileWrite(benchmark::State& state)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("settings.json")));
    fill(defaults);
    qint64 i = 0;
    for (auto _ : state) {
        defaults.setInteger(QStringLiteral("count"), ++i);
        defaults.flush();
    }
}
BENCHMARK(BM_WholeFileWrite)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
