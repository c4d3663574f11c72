#include "platform/StoredSetting.h"
#include "platform/UserDefaults.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

struct StoredSettings : ::testing::Test {
    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(QStringLiteral("settings.json"))};

    // For one type: the default until a value of that type is stored, one
    // write per real change and none for the value already stored.
    template <typename T>
    void check(const char* type, T fallback, T one, T other, const std::function<void(UserDefaults&)>& storeAnotherType)
    {
        SCOPED_TRACE(type);
        const QString key = QStringLiteral("key.") + QLatin1String(type);
        StoredSetting<T> setting(defaults, key, fallback);
        EXPECT_EQ(setting.stored(), std::nullopt);
        EXPECT_EQ(setting.value(), fallback);

        QSignalSpy writes(&defaults, &UserDefaults::changed);
        setting.store(fallback); // nothing stored yet: the default is written
        EXPECT_EQ(writes.count(), 1);
        setting.store(fallback);
        setting.store(one);
        setting.store(one);
        EXPECT_EQ(writes.count(), 2);
        EXPECT_EQ(setting.value(), one);
        // Another view of the key sees the same value, as after a restart.
        EXPECT_EQ(StoredSetting<T>(defaults, key, other).value(), one);
        defaults.flush();
        EXPECT_EQ(UserDefaults(defaults.filePath()).contains(key), true);

        // A value of another type under the key reads as the default, and
        // storing over it writes.
        storeAnotherType(defaults);
        EXPECT_EQ(setting.stored(), std::nullopt);
        EXPECT_EQ(setting.value(), fallback);
        writes.clear();
        setting.store(other);
        setting.store(other);
        EXPECT_EQ(writes.count(), 1);
        EXPECT_EQ(setting.stored(), other);

        // Clearing forgets the key; with nothing left to forget it writes nothing.
        writes.clear();
        setting.clear();
        setting.clear();
        EXPECT_EQ(writes.count(), 1);
        EXPECT_FALSE(defaults.contains(key));
        EXPECT_EQ(setting.value(), fallback);
    }
};

TEST_F(StoredSettings, EachTypeReadsItsDefaultAndWritesOnlyAChange)
{
    auto text = [](const char* key) {
        return [key = QString::fromLatin1(key)](UserDefaults& d) { d.setString(key, QStringLiteral("1")); };
    };
    check<bool>("bool", true, false, true, text("key.bool"));
    check<qint64>("integer", 3, 7, -1, text("key.integer"));
    check<double>("double", 0.5, 1.25, -2.0, text("key.double"));
    check<QByteArray>("data", QByteArray(), QByteArray("[1]"), QByteArray("\x00\x01", 2), text("key.data"));
    check<QVariantMap>("dictionary", QVariantMap(), QVariantMap{{"keyCode", qlonglong(49)}},
                       QVariantMap{{"keyCode", qlonglong(0)}, {"modifiers", qlonglong(256)}}, text("key.dictionary"));
    check<QString>("string", QStringLiteral("classic"), QStringLiteral("liquidGlass"), QStringLiteral(""),
                   [](UserDefaults& d) { d.setBool(QStringLiteral("key.string"), true); });
}

} // namespace
