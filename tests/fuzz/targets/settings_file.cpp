// Settings files of any bytes: each value reads back as exactly one type;
// every value still held reads back equal after a write and a restart; a
// file that cannot be read is kept aside unchanged.
#include "FuzzChecks.h"
#include "FuzzTarget.h"

#include "platform/UserDefaults.h"
#include "support/IsolatedHome.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

const QString kMarker = QStringLiteral("fuzz.marker");

// What a value reads back as through the typed readers, and how many of
// them answered.
struct Reading {
    QVariant value;
    int answers = 0;
};

Reading read(const UserDefaults& defaults, const QString& key)
{
    Reading reading;
    const auto take = [&](const auto& value) {
        if (value) {
            reading.value = QVariant::fromValue(*value);
            ++reading.answers;
        }
    };
    take(defaults.boolValue(key));
    take(defaults.integer(key));
    take(defaults.doubleValue(key));
    take(defaults.string(key));
    take(defaults.data(key));
    take(defaults.array(key));
    take(defaults.dictionary(key));
    return reading;
}

QSet<QString> storedKeys(const QByteArray& bytes)
{
    const QJsonObject values = QJsonDocument::fromJson(bytes).object().value(QStringLiteral("values")).toObject();
    QSet<QString> keys;
    for (auto it = values.begin(); it != values.end(); ++it)
        keys.insert(it.key());
    return keys;
}

} // namespace

ORVELLA_FUZZ_TARGET(settings_file)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString folder = IsolatedHome::current().root() + QStringLiteral("/settings-fuzz");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/settings.json");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return;
    }

    QSet<QString> keys = storedKeys(bytes);
    QHash<QString, QVariant> held;
    bool written = false;
    {
        UserDefaults defaults(path);
        if (!defaults.loadProblem().isEmpty()) {
            FUZZ_CHECK(!defaults.keptAsidePath().isEmpty(), defaults.loadProblem());
            QFile aside(defaults.keptAsidePath());
            FUZZ_CHECK(aside.open(QIODevice::ReadOnly) && aside.readAll() == bytes,
                       QStringLiteral("the kept file differs from the original"));
        }
        for (const QString& key : std::as_const(keys)) {
            const Reading reading = read(defaults, key);
            FUZZ_CHECK(reading.answers <= 1, quoted(key));
            FUZZ_CHECK(defaults.contains(key) == (reading.answers == 1), quoted(key));
            if (reading.answers == 1)
                held.insert(key, reading.value);
        }
        if (defaults.loadProblem().isEmpty())
            FUZZ_CHECK(held.size() == keys.size(), QStringLiteral("%1 of %2 values").arg(held.size()).arg(keys.size()));

        // Write every value back as it read, plus one more, so the file is
        // rewritten whatever was in it.
        for (auto it = held.cbegin(); it != held.cend(); ++it)
            FUZZ_CHECK(defaults.setValue(it.key(), it.value()), quoted(it.key()));
        written = defaults.setValue(kMarker, QVariant(true));
        FUZZ_CHECK(written, defaults.filePath());
    }

    const UserDefaults restarted(path);
    FUZZ_CHECK(restarted.loadProblem().isEmpty(), restarted.loadProblem());
    keys.insert(kMarker);
    held.insert(kMarker, QVariant(true));
    for (const QString& key : std::as_const(keys)) {
        const Reading reading = read(restarted, key);
        const auto before = held.constFind(key);
        if (before == held.constEnd()) {
            FUZZ_CHECK(reading.answers == 0, quoted(key));
            continue;
        }
        FUZZ_CHECK(reading.answers == 1 && reading.value == *before,
                   quoted(key) + QStringLiteral(" was ") + before->typeName() + QStringLiteral(", now ")
                       + (reading.value.isValid() ? reading.value.typeName() : "nothing"));
    }
}
