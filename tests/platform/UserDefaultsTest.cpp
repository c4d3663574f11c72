#include "platform/UserDefaults.h"
#include "support/IsolatedHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>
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
    UserDefaults reloaded(settingsPath());
    EXPECT_TRUE(reloaded.loadProblem().isEmpty());
    EXPECT_EQ(reloaded.boolValue("fresh"), true);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UserDefaultsUnreadable,
    ::testing::Values(UnreadableFile{"Truncated", R"({"version":1,"values":{"a":{"bool":tr)"},
                      UnreadableFile{"Garbage", QByteArray("\x89PNG\r\n\x1a\n\x00\x00", 10)},
                      UnreadableFile{"WrongShape", R"([1,2,3])"},
                      UnreadableFile{"UnknownVersion", R"({"version":9,"values":{}})"},
                      UnreadableFile{"BadValue", R"({"version":1,"values":{"a":{"int":"twelve"}}})"}),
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

} // namespace
