#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <mutex>

class Clock;
class SerialQueue;

// The always-on plain-text log: "[yyyy-MM-dd HH:mm:ss +0000] <Tag>: <message>".
// Private to the user; an entry that cannot be written safely is dropped.
class DebugLog {
public:
    static constexpr qint64 kRotateBytes = 5 * 1024 * 1024;

    DebugLog(QString path, std::shared_ptr<const Clock> clock);
    ~DebugLog();

    // $XDG_STATE_HOME/orvella/debug.log
    static QString defaultPath();
    static QByteArray formatEntry(const QDateTime& when, const QString& tag, const QString& message);

    // Synchronous, from any thread. An empty tag writes an untagged entry.
    void append(const QString& tag, const QString& message);
    // Untagged, on the log's own serial queue, in call order; returns at once.
    void enqueue(const QString& message);
    // Waits until every enqueued entry is written.
    void drain();

    QString path() const { return path_; }

private:
    void appendAt(const QDateTime& when, const QString& tag, const QString& message);

    QString path_;
    std::shared_ptr<const Clock> clock_;
    std::once_flag queueOnce_;
    std::unique_ptr<SerialQueue> queue_;
};
