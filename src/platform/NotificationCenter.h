#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

// In-process notifications by name. Observers are tied to an owner and go
// away with it; delivery is synchronous on the posting (GUI) thread.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QVariantMap& userInfo)>;

    QMetaObject::Connection addObserver(const QString& name, QObject* owner, Handler handler);
    void removeObserver(const QMetaObject::Connection& connection) { disconnect(connection); }
    void post(const QString& name, const QVariantMap& userInfo = {});

Q_SIGNALS:
    void posted(const QString& name, const QVariantMap& userInfo);
};
