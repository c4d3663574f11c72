#include "platform/UserDefaults.h"

#include "platform/SerialQueue.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

#include <cmath>
#include <sys/stat.h>

namespace {

constexpr int kFormatVersion = 1;

// Each stored value is an object with exactly one member that names its type.
std::optional<QJsonValue> encode(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QJsonObject{{QStringLiteral("bool"), value.toBool()}};
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
        return QJsonObject{{QStringLiteral("int"), QString::number(value.toLongLong())}};
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const qulonglong u = value.toULongLong();
        const qint64 v =
            u > qulonglong(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(u);
        return QJsonObject{{QStringLiteral("int"), QString::number(v)}};
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        return QJsonObject{{QStringLiteral("double"), d}};
    }
    case QMetaType::QString:
        return QJsonObject{{QStringLiteral("string"), value.toString()}};
    case QMetaType::QByteArray:
        return QJsonObject{{QStringLiteral("data"), QString::fromLatin1(value.toByteArray().toBase64())}};
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QJsonArray out;
        for (const QVariant& item : value.toList()) {
            auto encoded = encode(item);
            if (!encoded)
                return std::nullopt;
            out.append(*encoded);
        }
        return QJsonObject{{QStringLiteral("array"), out}};
    }
    case QMetaType::QVariantMap: {
        QJsonObject out;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            auto encoded = encode(it.value());
            if (!encoded)
                return std::nullopt;
            out.insert(it.key(), *encoded);
        }
        return QJsonObject{{QStringLiteral("dict"), out}};
    }
    default:
        return std::nullopt;
    }
}

std::optional<QVariant> decode(const QJsonValue& stored)
{
    if (!stored.isObject())
        return std::nullopt;
    const QJsonObject object = stored.toObject();
    if (object.size() != 1)
        return std::nullopt;
    const QString type = object.begin().key();
    const QJsonValue v = object.begin().value();
    if (type == QLatin1String("bool") && v.isBool())
        return QVariant(v.toBool());
    if (type == QLatin1String("int") && v.isString()) {
        bool ok = false;
        const qlonglong n = v.toString().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return QVariant(n);
    }
    if (type == QLatin1String("double") && v.isDouble())
        return QVariant(v.toDouble());
    if (type == QLatin1String("string") && v.isString())
        return QVariant(v.toString());
    if (type == QLatin1String("data") && v.isString()) {
        auto result = QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!result)
            return std::nullopt;
        return QVariant(*result);
    }
    if (type == QLatin1String("array") && v.isArray()) {
        QVariantList list;
        for (const QJsonValue& item : v.toArray()) {
            auto decoded = decode(item);
            if (!decoded)
                return std::nullopt;
            list.append(*decoded);
        }
        return QVariant(list);
    }
    if (type == QLatin1String("dict") && v.isObject()) {
        QVariantMap map;
        const QJsonObject members = v.toObject();
        for (auto it = members.begin(); it != members.end(); ++it) {
            auto decoded = decode(it.value());
            if (!decoded)
                return std::nullopt;
            map.insert(it.key(), *decoded);
        }
        return QVariant(map);
    }
    return std::nullopt;
}

// Equal and of the same stored type throughout: 3 is not 3.0, true is not 1.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.typeId() != b.typeId())
        return false;
    if (a.typeId() == QMetaType::QVariantList) {
        const QVariantList left = a.toList();
        const QVariantList right = b.toList();
        if (left.size() != right.size())
            return false;
        for (qsizetype i = 0; i < left.size(); ++i)
            if (!sameValue(left[i], right[i]))
                return false;
        return true;
    }
    if (a.typeId() == QMetaType::QVariantMap) {
        const QVariantMap left = a.toMap();
        const QVariantMap right = b.toMap();
        if (left.size() != right.size())
            return false;
        for (auto l = left.begin(), r = right.begin(); l != left.end(); ++l, ++r)
            if (l.key() != r.key() || !sameValue(l.value(), r.value()))
                return false;
        return true;
    }
    return a == b;
}

} // namespace

UserDefaults::UserDefaults(QString filePath, Scheduler* scheduler)
    : path_(std::move(filePath))
    , scheduler_(scheduler)
    , writer_(std::make_unique<SerialQueue>(QStringLiteral("com.quillfen.orvella.defaults")))
{
    load();
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &UserDefaults::flush);
    // What survived a partly unreadable file goes back without the bad values.
    if (changes_ != written_)
        scheduleWrite();
}

UserDefaults::~UserDefaults()
{
    flush();
    writer_.reset();
}

QString UserDefaults::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/orvella/settings.json");
}

UserDefaults::Decoded UserDefaults::decodeFile(const QByteArray& bytes)
{
    Decoded out;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        out.problem = QStringLiteral("not a settings file: ") + error.errorString();
        out.wholeFileLost = true;
        return out;
    }
    const QJsonObject root = doc.object();
    const QJsonValue values = root.value(QStringLiteral("values"));
    if (root.value(QStringLiteral("version")).toInt() != kFormatVersion || !values.isObject()) {
        out.problem = QStringLiteral("unknown settings format");
        out.wholeFileLost = true;
        return out;
    }
    QStringList unreadable;
    const QJsonObject members = values.toObject();
    for (auto it = members.begin(); it != members.end(); ++it) {
        if (auto decoded = decode(it.value()))
            out.values.insert(it.key(), *decoded);
        else
            unreadable.append(it.key());
    }
    if (!unreadable.isEmpty())
        out.problem = QStringLiteral("unreadable value for ") + unreadable.join(QStringLiteral(", "));
    return out;
}

void UserDefaults::load()
{
    QFile file(path_);
    if (!file.exists())
        return;
    Decoded decoded;
    if (!file.open(QIODevice::ReadOnly)) {
        decoded.problem = QStringLiteral("cannot open: ") + file.errorString();
        decoded.wholeFileLost = true;
    } else {
        decoded = decodeFile(file.readAll());
        file.close();
    }
    values_ = std::move(decoded.values);
    if (decoded.problem.isEmpty())
        return;

    loadProblem_ = decoded.problem;
    loadKeptValues_ = !decoded.wholeFileLost;
    const QString aside = path_ + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    if (QFile::rename(path_, aside)) {
        keptAside_ = aside;
        // The readable rest is written back, so the file is kept aside once.
        if (!values_.isEmpty())
            changedLocked();
    } else {
        // Could not move it: leave it alone and stop writing rather than lose it.
        writable_ = false;
    }
}

void UserDefaults::changedLocked() { ++changes_; }

void UserDefaults::scheduleWrite()
{
    if (!scheduler_) {
        queueWrite();
        return;
    }
    // The scheduler belongs to the GUI thread.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this] { scheduleWrite(); }, Qt::QueuedConnection);
        return;
    }
    // The first change of a burst sets the time; the others ride along.
    if (!writeTask_.isActive())
        writeTask_ = ScheduledTask(scheduler_, scheduler_->after(kWriteDelay, this, [this] { queueWrite(); }));
}

void UserDefaults::queueWrite()
{
    {
        std::lock_guard lock(mutex_);
        if (writeQueued_ || written_ == changes_)
            return;
        writeQueued_ = true;
    }
    writer_->async([this] { writePending(); });
}

void UserDefaults::flush()
{
    if (QThread::currentThread() == thread())
        writeTask_.cancel();
    writer_->async([this] { writePending(); });
    writer_->drain();
}

// On the writer's thread: one file for every change made so far.
void UserDefaults::writePending()
{
    QVariantMap snapshot;
    quint64 upTo = 0;
    {
        std::lock_guard lock(mutex_);
        writeQueued_ = false;
        if (written_ == changes_)
            return;
        if (!writable_) {
            written_ = changes_;
            return;
        }
        // Shares the values; later changes detach from it.
        snapshot = values_;
        upTo = changes_;
    }
    writeFile(snapshot);
    std::lock_guard lock(mutex_);
    written_ = std::max(written_, upTo);
}

bool UserDefaults::writeFile(const QVariantMap& values)
{
    QJsonObject members;
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (auto encoded = encode(it.value()))
            members.insert(it.key(), *encoded);
    }
    QJsonObject root{{QStringLiteral("version"), kFormatVersion}, {QStringLiteral("values"), members}};

    const QFileInfo info(path_);
    QDir().mkpath(info.absolutePath());
    ::chmod(QFile::encodeName(info.absolutePath()).constData(), 0700);
    QSaveFile out(path_);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    if (!out.commit())
        return false;
    ::chmod(QFile::encodeName(path_).constData(), 0600);
    return true;
}

QVariant UserDefaults::valueLocked(const QString& key) const { return values_.value(key); }

std::optional<bool> UserDefaults::boolValue(const QString& key) const
{
    std::lock_guard lock(mutex_);
    const QVariant v = valueLocked(key);
    if (v.typeId() != QMetaType::Bool)
        return std::nullopt;
    return v.toBool();
}

std::optional<qint64> UserDefaults::integer(const QString& key) const
{
    std::lock_guard lock(mutex_);
    const QVariant v = valueLocked(key);
    if (v.typeId() != QMetaType::LongLong)
        return std::nullopt;
    return v.toLongLong();
}

std::optional<double> UserDefaults::doubleValue(const QString& key) const
{
    std::lock_guard lock(mutex_);
    const QVariant v = valueLocked(key);
    if (v.typeId() != QMetaType::Double)
        return std::nullopt;
    return v.toDouble();
}

std::optional<QString> UserDefaults::string(const QString& key) const
{
    std::lock_guard lock(mutex_);
    const QVariant v = valueLocked(key);
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

std::optional<QByteArray> UserDefaults::data(const QString& key) const
{
    std::lock_guard lock(mutex_);
    const QVariant v = valueLocked(key);
    if (v.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return v.toByteArray();
}

std::optional<QVariantList> UserDefaults::array(const QString& key) const
{
    std::lock_guard lock(mutex_);
    const QVariant v = valueLocked(key);
    if (v.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return v.toList();
}

std::optional<QVariantMap> UserDefaults::dictionary(const QString& key) const
{
    std::lock_guard lock(mutex_);
    const QVariant v = valueLocked(key);
    if (v.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return v.toMap();
}

bool UserDefaults::contains(const QString& key) const
{
    std::lock_guard lock(mutex_);
    return values_.contains(key);
}

bool UserDefaults::setValue(const QString& key, const QVariant& value)
{
    const std::optional<QJsonValue> encoded = encode(value);
    if (!encoded)
        return false;
    // The in-memory form is the decoded form, so a value reads back exactly as
    // it would after a restart (all integer widths become one, float becomes double).
    const QVariant stored = decode(*encoded).value_or(QVariant());
    bool different = false;
    {
        std::lock_guard lock(mutex_);
        const auto found = values_.constFind(key);
        different = found == values_.constEnd() || !sameValue(*found, stored);
        if (different) {
            values_.insert(key, stored);
            changedLocked();
        }
    }
    if (different)
        scheduleWrite();
    Q_EMIT changed(key);
    return true;
}

void UserDefaults::remove(const QString& key)
{
    {
        std::lock_guard lock(mutex_);
        if (values_.remove(key) == 0)
            return;
        changedLocked();
    }
    scheduleWrite();
    Q_EMIT changed(key);
}
