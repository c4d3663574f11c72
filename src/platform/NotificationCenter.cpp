#include "platform/NotificationCenter.h"

QMetaObject::Connection NotificationCenter::addObserver(const QString& name, QObject* owner, Handler handler)
{
    return connect(this, &NotificationCenter::posted, owner ? owner : this,
                   [name, handler = std::move(handler)](const QString& posted, const QVariantMap& info) {
                       if (posted == name)
                           handler(info);
                   });
}

void NotificationCenter::post(const QString& name, const QVariantMap& userInfo) { Q_EMIT posted(name, userInfo); }
