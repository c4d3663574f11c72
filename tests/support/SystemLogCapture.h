#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Records the system log (Qt's logging) while it lives; one at a time.
class SystemLogCapture {
public:
    SystemLogCapture();
    ~SystemLogCapture();
    SystemLogCapture(const SystemLogCapture&) = delete;
    SystemLogCapture& operator=(const SystemLogCapture&) = delete;

    // "<category>: <message>" in the order written.
    QStringList lines() const { return lines_; }
    QString text() const { return lines_.join(QLatin1Char('\n')); }
    bool contains(const QString& text) const;

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message);
    QStringList lines_;
    QtMessageHandler previous_ = nullptr;
};
