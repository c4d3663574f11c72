#include "platform/DebugLog.h"
#include "platform/Clock.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct DebugLogFile : ::testing::Test {
    std::shared_ptr<ManualClock> clock =
        std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7), Qt::UTC));
    QString path = DebugLog::defaultPath();
    DebugLog log{path, clock};
};

TEST_F(DebugLogFile, EntriesHaveTheExactFormatAndAPrivateFile)
{
    log.append(QString(), QStringLiteral("refresh: clearing state"));
    clock->advance(3661);
    log.append(QStringLiteral("AudioCap"), QStringLiteral("two\nlines"));
    EXPECT_EQ(readAll(path),
              QByteArray("[2026-03-01 09:05:07 +0000] refresh: clearing state\n"
                         "[2026-03-01 10:06:08 +0000] AudioCap: two\nlines\n"));
    EXPECT_TRUE(path.startsWith(qEnvironmentVariable("XDG_STATE_HOME")));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(DebugLogFile, StampIsUtcWhateverZoneTheTimeCameIn)
{
    const QDateTime local(QDate(2026, 3, 1), QTime(10, 5, 7), QTimeZone(3600));
    EXPECT_EQ(DebugLog::formatEntry(local, QStringLiteral("Lyrics"), QStringLiteral("m")),
              QByteArray("[2026-03-01 09:05:07 +0000] Lyrics: m\n"));
}

TEST_F(DebugLogFile, QueuedEntriesLandInCallOrderAndRecreateADeletedFile)
{
    log.append(QString(), QStringLiteral("first"));
    QFile::remove(path);
    for (int i = 0; i < 100; ++i)
        log.enqueue(QStringLiteral("entry %1").arg(i));
    log.drain();
    const QList<QByteArray> lines = readAll(path).split('\n');
    ASSERT_EQ(lines.size(), 101); // the last split is the empty tail
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(lines[i].endsWith(QStringLiteral("] entry %1").arg(i).toUtf8())) << lines[i].constData();
}

TEST_F(DebugLogFile, ConcurrentWritersNeverInterleave)
{
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([this, t] {
            for (int i = 0; i < 100; ++i)
                log.append(QStringLiteral("W%1").arg(t), QString(200, QChar('a' + t)));
        });
    for (auto& w : writers)
        w.join();
    const QList<QByteArray> lines = readAll(path).split('\n');
    ASSERT_EQ(lines.size(), 401);
    for (int i = 0; i < 400; ++i) {
        const QByteArray& line = lines[i];
        ASSERT_EQ(line.size(), 28 + 4 + 200);
        const char c = line.back();
        EXPECT_EQ(line.count(c), 200) << line.constData();
    }
}

TEST_F(DebugLogFile, APlantedSymlinkIsRefusedAndItsTargetUntouched)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString target = QFileInfo(path).absolutePath() + QStringLiteral("/../victim.txt");
    {
        QFile victim(target);
        ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
        victim.write("precious");
    }
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
    log.append(QString(), QStringLiteral("should be dropped"));
    log.enqueue(QStringLiteral("also dropped"));
    log.drain();
    EXPECT_EQ(readAll(target), QByteArray("precious"));
}

TEST_F(DebugLogFile, AnUnopenableLogDropsTheEntryQuietly)
{
    QDir().mkpath(path); // a folder where the file should be
    log.append(QString(), QStringLiteral("dropped"));
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(DebugLogFile, RotatesAtTheCapKeepingOneOlderFile)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QFile full(path);
        ASSERT_TRUE(full.open(QIODevice::WriteOnly));
        full.write(QByteArray(DebugLog::kRotateBytes - 10, 'x'));
    }
    log.append(QString(), QStringLiteral("still fits")); // under the cap before writing
    EXPECT_GE(QFileInfo(path).size(), DebugLog::kRotateBytes);
    log.append(QString(), QStringLiteral("new file"));
    EXPECT_EQ(readAll(path), QByteArray("[2026-03-01 09:05:07 +0000] new file\n"));
    EXPECT_TRUE(readAll(path + ".1").endsWith("] still fits\n"));

    // A second rotation replaces the older file.
    {
        QFile full(path);
        ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Append));
        full.write(QByteArray(DebugLog::kRotateBytes, 'y'));
    }
    log.append(QString(), QStringLiteral("third"));
    EXPECT_TRUE(readAll(path + ".1").contains("yyyy"));
    EXPECT_FALSE(readAll(path + ".1").contains("still fits"));
}

TEST_F(DebugLogFile, AFullLogThatCannotBeMovedAsideIsEmptiedAndLoggingGoesOn)
{
    QDir().mkpath(path + ".1"); // the older file's name is taken by a folder
    {
        QFile full(path);
        ASSERT_TRUE(full.open(QIODevice::WriteOnly));
        full.write(QByteArray(DebugLog::kRotateBytes, 'x'));
    }
    log.append(QString(), QStringLiteral("after the cap"));
    EXPECT_EQ(readAll(path), QByteArray("[2026-03-01 09:05:07 +0000] after the cap\n"));
    log.enqueue(QStringLiteral("and later"));
    log.drain();
    EXPECT_EQ(readAll(path),
              QByteArray("[2026-03-01 09:05:07 +0000] after the cap\n"
                         "[2026-03-01 09:05:07 +0000] and later\n"));
    EXPECT_TRUE(QFileInfo(path + ".1").isDir());
}

// Something other than the user's own file at the log's path: whatever the
// thread, every log call returns at once and writes nothing anywhere.
struct HostilePath {
    const char* name;
    // Puts the thing in place; may hand back a descriptor for the test to keep
    // (a FIFO's reader). `elsewhere` is a folder beside the log's folder.
    std::function<int(const QString& path, const QString& elsewhere)> plant;
    // Nothing was written: checked after every call has returned.
    std::function<void(const QString& path, const QString& elsewhere, int kept)> untouched;
    friend void PrintTo(const HostilePath& hostile, std::ostream* out) { *out << hostile.name; }
};

int makeFifo(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return ::mkfifo(QFile::encodeName(path).constData(), 0600);
}

void nothingInFifo(int reader)
{
    char byte = 0;
    EXPECT_LE(::read(reader, &byte, 1), 0) << "an entry went into the FIFO";
}

const HostilePath kHostilePaths[] = {
    {"FifoWithoutReader",
     [](const QString& path, const QString&) {
         EXPECT_EQ(makeFifo(path), 0);
         return -1;
     },
     [](const QString& path, const QString&, int) {
         struct stat info {};
         ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
         EXPECT_TRUE(S_ISFIFO(info.st_mode));
     }},
    {"FifoWithReader",
     [](const QString& path, const QString&) {
         EXPECT_EQ(makeFifo(path), 0);
         return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
     },
     [](const QString&, const QString&, int reader) { nothingInFifo(reader); }},
    {"Folder",
     [](const QString& path, const QString&) {
         EXPECT_TRUE(QDir().mkpath(path));
         return -1;
     },
     [](const QString& path, const QString&, int) {
         EXPECT_TRUE(QFileInfo(path).isDir());
         EXPECT_TRUE(QDir(path).isEmpty());
     }},
    {"SymlinkToAFile",
     [](const QString& path, const QString& elsewhere) {
         QFile victim(elsewhere + "/victim.txt");
         EXPECT_TRUE(victim.open(QIODevice::WriteOnly));
         victim.write("precious");
         QDir().mkpath(QFileInfo(path).absolutePath());
         EXPECT_TRUE(QFile::link(victim.fileName(), path));
         return -1;
     },
     [](const QString&, const QString& elsewhere, int) { EXPECT_EQ(readAll(elsewhere + "/victim.txt"), "precious"); }},
    {"SymlinkedFolder",
     [](const QString& path, const QString& elsewhere) {
         const QString folder = QFileInfo(path).absolutePath();
         QDir().mkpath(QFileInfo(folder).absolutePath());
         EXPECT_TRUE(QFile::setPermissions(
             elsewhere, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup));
         EXPECT_TRUE(QFile::link(elsewhere, folder));
         return -1;
     },
     [](const QString&, const QString& elsewhere, int) {
         EXPECT_TRUE(QDir(elsewhere).isEmpty());
         EXPECT_TRUE(QFileInfo(elsewhere).permissions() & QFile::ReadGroup) << "the folder's mode was changed";
     }},
};

class DebugLogHostilePath : public DebugLogFile, public ::testing::WithParamInterface<HostilePath> {};

TEST_P(DebugLogHostilePath, EveryCallReturnsAtOnceAndNothingIsWritten)
{
    const QString elsewhere = QFileInfo(QFileInfo(path).absolutePath()).absolutePath() + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const int kept = GetParam().plant(path, elsewhere);

    // The GUI thread's part (a tagged append), a queued entry and a drain,
    // while another thread appends too. Run apart from the test's thread so a
    // call that blocks shows as a failure rather than a hang.
    std::atomic<int> finished{0};
    std::thread gui([&] {
        log.enqueue(QStringLiteral("queued"));
        log.append(QStringLiteral("AudioCap"), QStringLiteral("from the GUI"));
        log.drain();
        ++finished;
    });
    std::thread other([&] {
        log.append(QStringLiteral("Lyrics"), QStringLiteral("from a worker"));
        ++finished;
    });
    const bool returned = waitFor([&] { return finished.load() == 2; }, std::chrono::seconds(5));
    if (!returned) {
        // Release a writer stuck on the FIFO so the threads can be joined.
        const int rescue = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        waitFor([&] { return finished.load() == 2; }, std::chrono::seconds(5));
        if (rescue >= 0)
            ::close(rescue);
    }
    gui.join();
    other.join();
    EXPECT_TRUE(returned) << "a log call blocked";
    GetParam().untouched(path, elsewhere, kept);
    if (kept >= 0)
        ::close(kept);
}

INSTANTIATE_TEST_SUITE_P(Paths, DebugLogHostilePath, ::testing::ValuesIn(kHostilePaths),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
