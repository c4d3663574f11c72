#include "platform/UserDefaults.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"
#include "support/IsolatedHome.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

QString settingsPath() { return UserDefaults::defaultPath(); }

void writeRaw(const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(settingsPath()).absolutePath());
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

TEST(UserDefaults, ValuesKeepTheirTypeAcrossANewInstance)
{
    {
        UserDefaults defaults(settingsPath());
        defaults.setBool("flag", true);
        defaults.setString("text", "true");
        defaults.setInteger("count", 3);
        defaults.setInteger("big", std::numeric_limits<qint64>::max());
        defaults.setDouble("ratio", 3.0);
        defaults.setData("blob", QByteArray("\x00\xff\x10", 3));
        defaults.setArray("list", QVariantList{1, "two", 3.5, false});
        defaults.setDictionary("map", QVariantMap{{"x", 1.25}, {"nested", QVariantMap{{"ok", true}}}});
    }
    UserDefaults reloaded(settingsPath());
    EXPECT_EQ(reloaded.boolValue("flag"), true);
    EXPECT_EQ(reloaded.string("flag"), std::nullopt);
    EXPECT_EQ(reloaded.string("text"), QStringLiteral("true"));
    EXPECT_EQ(reloaded.boolValue("text"), std::nullopt);
    EXPECT_EQ(reloaded.integer("count"), 3);
    EXPECT_EQ(reloaded.doubleValue("count"), std::nullopt);
    EXPECT_EQ(reloaded.integer("big"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(reloaded.doubleValue("ratio"), 3.0);
    EXPECT_EQ(reloaded.integer("ratio"), std::nullopt);
    EXPECT_EQ(reloaded.data("blob"), QByteArray("\x00\xff\x10", 3));

    const auto list = reloaded.array("list");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 4);
    EXPECT_EQ((*list)[0].typeId(), QMetaType::LongLong);
    EXPECT_EQ((*list)[1].typeId(), QMetaType::QString);
    EXPECT_EQ((*list)[2].typeId(), QMetaType::Double);
    EXPECT_EQ((*list)[3].typeId(), QMetaType::Bool);

    const auto map = reloaded.dictionary("map");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->value("x").toDouble(), 1.25);
    EXPECT_EQ(map->value("nested").toMap().value("ok").typeId(), QMetaType::Bool);
    EXPECT_EQ(reloaded.dictionary("list"), std::nullopt);
    EXPECT_FALSE(reloaded.contains("absent"));
}

TEST(UserDefaults, TheFileIsPrivateAndRemovalsPersist)
{
    {
        UserDefaults defaults(settingsPath());
        defaults.setInteger("gone", 1);
        defaults.setInteger("kept", 2);
        defaults.remove("gone");
    }
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(settingsPath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    UserDefaults reloaded(settingsPath());
    EXPECT_FALSE(reloaded.contains("gone"));
    EXPECT_EQ(reloaded.integer("kept"), 2);
}

TEST(UserDefaults, RefusesValuesItCannotKeep)
{
    UserDefaults defaults(settingsPath());
    EXPECT_FALSE(defaults.setValue("nan", std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(defaults.setValue("inf", QVariantList{std::numeric_limits<double>::infinity()}));
    EXPECT_FALSE(defaults.setValue("date", QDateTime::currentDateTimeUtc()));
    EXPECT_FALSE(defaults.contains("nan"));
    EXPECT_FALSE(defaults.contains("inf"));
    EXPECT_FALSE(defaults.contains("date"));
}

struct UnreadableFile {
    const char* name;
    QByteArray bytes;
    friend void PrintTo(const UnreadableFile& file, std::ostream* out) { *out << file.name; }
};

class UserDefaultsUnreadable : public ::testing::TestWithParam<UnreadableFile> {};

TEST_P(UserDefaultsUnreadable, IsKeptAsideReportedAndNotOverwritten)
{
    writeRaw(GetParam().bytes);
    UserDefaults defaults(settingsPath());
    EXPECT_FALSE(defaults.loadProblem().isEmpty());
    ASSERT_FALSE(defaults.keptAsidePath().isEmpty());
    QFile aside(defaults.keptAsidePath());
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), GetParam().bytes);

    defaults.setBool("fresh", true);
    defaults.flush();
    UserDefaults reloaded(settingsPath());
    EXPECT_TRUE(reloaded.loadProblem().isEmpty());
    EXPECT_EQ(reloaded.boolValue("fresh"), true);
}

INSTANTIATE_TEST_SUITE_P(Files, UserDefaultsUnreadable,
                         ::testing::Values(UnreadableFile{"Truncated", R"({"version":1,"values":{"a":{"bool":tr)"},
                                           UnreadableFile{"Garbage", QByteArray("\x89PNG\r\n\x1a\n\x00\x00", 10)},
                                           UnreadableFile{"WrongShape", R"([1,2,3])"},
                                           UnreadableFile{"UnknownVersion", R"({"version":9,"values":{}})"},
                                           UnreadableFile{"BadValue",
                                                          R"({"version":1,"values":{"a":{"int":"twelve"}}})"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(UserDefaults, AnInterruptedWriteLeavesThePreviousFileWhole)
{
    {
        UserDefaults defaults(settingsPath());
        defaults.setString("name", "before");
    }
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // A writer that died mid-write leaves only its temporary file behind.
    QFile partial(settingsPath() + ".XXXXXX");
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    partial.write(before.left(before.size() / 2));
    partial.close();

    UserDefaults reloaded(settingsPath());
    EXPECT_TRUE(reloaded.loadProblem().isEmpty());
    EXPECT_EQ(reloaded.string("name"), QStringLiteral("before"));
}

TEST(UserDefaults, ConcurrentWritersLoseNothing)
{
    {
        UserDefaults defaults(settingsPath());
        std::vector<std::thread> writers;
        for (int t = 0; t < 4; ++t)
            writers.emplace_back([&defaults, t] {
                for (int i = 0; i < 40; ++i)
                    defaults.setInteger(QStringLiteral("w%1.%2").arg(t).arg(i), t * 1000 + i);
            });
        for (auto& w : writers)
            w.join();
    }
    UserDefaults reloaded(settingsPath());
    EXPECT_TRUE(reloaded.loadProblem().isEmpty());
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(reloaded.integer(QStringLiteral("w%1.%2").arg(t).arg(i)), t * 1000 + i);
}

// A settings file with values of every kind an owner keeps, and one bad one.
TEST(UserDefaults, OneUnreadableValueIsDroppedAloneAndTheFileKeptAsideOnce)
{
    const QByteArray original = R"({"version":1,"values":{)"
                                R"("stats":{"data":"AAEC"},)"
                                R"("history":{"array":[{"string":"one"},{"int":"2"}]},)"
                                R"("shortcut":{"dict":{"keyCode":{"int":"49"},"modifiers":{"int":"4352"}}},)"
                                R"("pill.showTitle":{"bool":false},)"
                                R"("broken":{"int":"twelve"},)"
                                R"("ratio":{"double":0.5}}})";
    writeRaw(original);
    {
        UserDefaults defaults(settingsPath());
        EXPECT_TRUE(defaults.loadProblem().contains(QStringLiteral("broken")));
        EXPECT_TRUE(defaults.loadKeptValues());
        EXPECT_FALSE(defaults.contains("broken"));
        EXPECT_EQ(defaults.data("stats"), QByteArray("\x00\x01\x02", 3));
        EXPECT_EQ(defaults.array("history"), (QVariantList{QStringLiteral("one"), qlonglong(2)}));
        EXPECT_EQ(defaults.dictionary("shortcut"),
                  (QVariantMap{{"keyCode", qlonglong(49)}, {"modifiers", qlonglong(4352)}}));
        EXPECT_EQ(defaults.boolValue("pill.showTitle"), false);
        EXPECT_EQ(defaults.doubleValue("ratio"), 0.5);
        // Nothing is lost: the file as it was sits beside the new one.
        QFile aside(defaults.keptAsidePath());
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), original);
    }
    // The next start reads a clean file: nothing more is kept aside.
    UserDefaults reloaded(settingsPath());
    EXPECT_TRUE(reloaded.loadProblem().isEmpty());
    EXPECT_EQ(reloaded.boolValue("pill.showTitle"), false);
    EXPECT_EQ(reloaded.array("history")->size(), 2);
    EXPECT_FALSE(reloaded.contains("broken"));
    const QStringList asides = QDir(QFileInfo(settingsPath()).absolutePath())
                                   .entryList({QStringLiteral("settings.json.unreadable-*")}, QDir::Files);
    EXPECT_EQ(asides.size(), 1);
}

// Counts the times the settings file is replaced, as another program would see it.
class FileReplacements {
public:
    FileReplacements()
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        QDir().mkpath(QFileInfo(settingsPath()).absolutePath());
        ::inotify_add_watch(fd_, QFile::encodeName(QFileInfo(settingsPath()).absolutePath()).constData(),
                            IN_MOVED_TO | IN_CREATE);
    }
    ~FileReplacements() { ::close(fd_); }

    int count()
    {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                return count_;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && QByteArray(event->name) == QFileInfo(settingsPath()).fileName().toUtf8())
                    ++count_;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int fd_;
    int count_ = 0;
};

struct CoalescedDefaults : ::testing::Test {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ManualScheduler scheduler{clock};
    FileReplacements replaced;
    UserDefaults defaults{settingsPath(), &scheduler};

    std::optional<qint64> onDisk(const QString& key) const { return UserDefaults(settingsPath()).integer(key); }
};

TEST_F(CoalescedDefaults, ABurstOfChangesMakesAHandfulOfWritesEachWaitingAtMostTheDelay)
{
    for (int i = 1; i <= 1000; ++i) {
        defaults.setInteger("count", i);
        defaults.setString("title", QStringLiteral("song %1").arg(i));
    }
    // Nothing is written while the burst is being gathered.
    scheduler.advance(UserDefaults::kWriteDelay * 0.99);
    EXPECT_FALSE(QFile::exists(settingsPath()));
    scheduler.advance(UserDefaults::kWriteDelay * 0.01);
    ASSERT_TRUE(waitFor([&] { return onDisk("count") == 1000; }));
    EXPECT_EQ(replaced.count(), 1);

    // A steady stream over 10 s: about one write per second.
    for (int i = 1; i <= 1000; ++i) {
        defaults.setInteger("count", 1000 + i);
        scheduler.advance(0.01);
    }
    defaults.flush();
    EXPECT_EQ(onDisk("count"), 2000);
    EXPECT_GT(replaced.count(), 1);
    EXPECT_LE(replaced.count(), 1 + 11);
}

TEST_F(CoalescedDefaults, AValueEqualToTheStoredOneSchedulesNoWrite)
{
    defaults.setBool("flag", true);
    defaults.setInteger("three", 3);
    defaults.setArray("list", QVariantList{1, QStringLiteral("two")});
    defaults.setDictionary("map", QVariantMap{{"x", 1.5}});
    defaults.flush();
    const int before = replaced.count();
    EXPECT_EQ(before, 1);
    EXPECT_EQ(scheduler.pendingCount(), 0);

    defaults.setBool("flag", true);
    defaults.setInteger("three", 3);
    defaults.setValue("three", int(3)); // another integer width is the same stored value
    defaults.setArray("list", QVariantList{qlonglong(1), QStringLiteral("two")});
    defaults.setDictionary("map", QVariantMap{{"x", 1.5}});
    defaults.remove("absent");
    EXPECT_EQ(scheduler.pendingCount(), 0);
    defaults.flush();
    EXPECT_EQ(replaced.count(), before);

    // Same number, other type: a change.
    defaults.setDouble("three", 3.0);
    EXPECT_EQ(scheduler.pendingCount(), 1);
    defaults.flush();
    EXPECT_EQ(replaced.count(), before + 1);
}

TEST_F(CoalescedDefaults, ChangesFromOtherThreadsAreGatheredToo)
{
    std::thread writer([this] {
        for (int i = 1; i <= 100; ++i)
            defaults.setInteger("fromWorker", i);
    });
    writer.join();
    // The timer is set on the store's own thread, once the hand-over lands.
    QCoreApplication::processEvents();
    EXPECT_EQ(scheduler.pendingCount(), 1);
    scheduler.advance(UserDefaults::kWriteDelay);
    ASSERT_TRUE(waitFor([&] { return onDisk("fromWorker") == 100; }));
    EXPECT_EQ(replaced.count(), 1);
}

TEST_F(CoalescedDefaults, DestroyingTheStoreWritesWhatIsPending)
{
    auto early = std::make_unique<UserDefaults>(settingsPath(), &scheduler);
    early->setInteger("pending", 7);
    early.reset();
    EXPECT_EQ(onDisk("pending"), 7);
}

} // namespace
