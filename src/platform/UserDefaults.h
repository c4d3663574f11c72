#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>

#include <mutex>
#include <optional>

// Small typed settings store: one JSON file, written atomically on every
// change, private to the user. Each value keeps its type across a restart
// (a bool stays a bool, "true" stays a string, 3 stays an integer and 3.0 a
// double); reading a value as another type gives nothing. A file that cannot
// be read is moved aside and reported, never overwritten.
class UserDefaults : public QObject {
    Q_OBJECT
public:
    explicit UserDefaults(QString filePath);
    ~UserDefaults() override;

    // $XDG_CONFIG_HOME/orvella/settings.json
    static QString defaultPath();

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

    QString filePath() const { return path_; }
    // Why the stored file could not be read at start, and where it was put.
    QString loadProblem() const { return loadProblem_; }
    QString keptAsidePath() const { return keptAside_; }

Q_SIGNALS:
    void changed(const QString& key);

private:
    void load();
    bool writeLocked();
    QVariant valueLocked(const QString& key) const;

    QString path_;
    mutable std::mutex mutex_;
    QVariantMap values_;
    QString loadProblem_;
    QString keptAside_;
    bool writable_ = true;
};
