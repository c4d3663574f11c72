#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <mutex>
#include <optional>

#include "platform/Scheduler.h"

class SerialQueue;

// Small typed settings store: one JSON file, written atomically, private to
// the user. Each value keeps its type across a restart (a bool stays a bool,
// "true" stays a string, 3 stays an integer and 3.0 a double); reading a
// value as another type gives nothing. A file that cannot be read is moved
// aside and reported, never overwritten; a single value that cannot be read
// is dropped alone.
//
// Changes are written on a worker thread of the store's own. With a
// scheduler, changes within kWriteDelay are gathered into one write; without
// one, each change is written as soon as the worker is free. An unchanged
// value writes nothing. Destroying the store (and quitting the application)
// writes what is pending first.
class UserDefaults : public QObject {
    Q_OBJECT
public:
    static constexpr double kWriteDelay = 1.0;

    // What a settings file's bytes hold: the values that decode, and why the
    // file as a whole, or a value of it, could not be read.
    struct Decoded {
        QVariantMap values;
        QString problem;
        bool wholeFileLost = false;
    };

    // The scheduler, when given, must outlive the store; the store then
    // belongs to the scheduler's (GUI) thread.
    explicit UserDefaults(QString filePath, Scheduler* scheduler = nullptr);
    ~UserDefaults() override;

    // $XDG_CONFIG_HOME/orvella/settings.json
    static QString defaultPath();
    static Decoded decodeFile(const QByteArray& bytes);

    std::optional<bool> boolValue(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    std::optional<double> doubleValue(const QString& key) const;
    std::optional<QString> string(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;
    std::optional<QVariantList> array(const QString& key) const;
    std::optional<QVariantMap> dictionary(const QString& key) const;
    bool contains(const QString& key) const;

    void setBool(const QString& key, bool value) { setValue(key, QVariant(value)); }
    void setInteger(const QString& key, qint64 value) { setValue(key, QVariant(qlonglong(value))); }
    void setDouble(const QString& key, double value) { setValue(key, QVariant(value)); }
    void setString(const QString& key, const QString& value) { setValue(key, QVariant(value)); }
    void setData(const QString& key, const QByteArray& value) { setValue(key, QVariant(value)); }
    void setArray(const QString& key, const QVariantList& value) { setValue(key, QVariant(value)); }
    void setDictionary(const QString& key, const QVariantMap& value) { setValue(key, QVariant(value)); }
    // Accepts bool, integers, finite doubles, strings, byte arrays and lists
    // and maps of those; anything else is refused and returns false.
    bool setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // Writes what is pending now and returns once it is on disk.
    void flush();

    QString filePath() const { return path_; }
    // Why the stored file could not be read at start, and where it was put.
    QString loadProblem() const { return loadProblem_; }
    QString keptAsidePath() const { return keptAside_; }
    // Whether only some values were unreadable, the others being kept.
    bool loadKeptValues() const { return loadKeptValues_; }

Q_SIGNALS:
    void changed(const QString& key);

private:
    void load();
    void changedLocked();
    void scheduleWrite();
    void queueWrite();
    void writePending();
    bool writeFile(const QVariantMap& values);
    QVariant valueLocked(const QString& key) const;

    QString path_;
    Scheduler* scheduler_ = nullptr;
    mutable std::mutex mutex_;
    QVariantMap values_;
    QString loadProblem_;
    QString keptAside_;
    bool loadKeptValues_ = false;
    bool writable_ = true;
    // Every change moves `changes_` on; the worker writes until `written_` catches up.
    quint64 changes_ = 0;
    quint64 written_ = 0;
    bool writeQueued_ = false;
    ScheduledTask writeTask_;
    std::unique_ptr<SerialQueue> writer_;
};
