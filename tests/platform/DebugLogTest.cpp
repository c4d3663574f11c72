#include "platform/Clock.h"
#include "platform/DebugLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <gtest/gtest.h>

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
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(
        QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7), Qt::UTC));
    QString path = DebugLog::defaultPath();
    DebugLog log{path, clock};
};

TEST_F(DebugLogFile, EntriesHaveTheExactFormatAndAPrivateFile)
{
    log.append(QString(), QStringLiteral("refresh: clearing state"));
    clock->advance(3661);
    log.append(QStringLiteral("AudioCap"), QStringLiteral("two\nlines"));
    EXPECT_EQ(readAll(path), QByteArray("[2026-03-01 09:05:07 +0000] refresh: clearing state\n"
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

} // namespace
