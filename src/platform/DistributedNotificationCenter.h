#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

// Notifications posted by other programs (the players' playback changes):
// a name and a user-info map with the players' keys.
class DistributedNotificationCenter : public QObject {
    Q_OBJECT
public:
    ~DistributedNotificationCenter() override = default;

Q_SIGNALS:
    // Emitted on the GUI thread.
    void notificationPosted(const QString& name, const QVariantMap& userInfo);
};

// Nobody posts.
class StandinDistributedNotificationCenter final : public DistributedNotificationCenter {
    Q_OBJECT
};
