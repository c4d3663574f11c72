#include "platform/PowerSource.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QVariantMap>

namespace {

struct ProfileDaemon {
    const char* service;
    const char* path;
    const char* interface;
};

// Newer daemons own both names; older ones only the second.
constexpr ProfileDaemon kDaemons[] = {
    {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles",
     "org.freedesktop.UPower.PowerProfiles"},
    {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles"},
};

const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kActiveProfile = QStringLiteral("ActiveProfile");
const QString kPowerSaver = QStringLiteral("power-saver");
constexpr int kCallTimeoutMs = 1000;

class PowerProfilesSource final : public PowerSource {
    Q_OBJECT
public:
    explicit PowerProfilesSource(const QDBusConnection& bus)
        : bus_(bus)
    {
        if (!bus_.isConnected())
            return;
        auto* watcher = new QDBusServiceWatcher(this);
        watcher->setConnection(bus_);
        watcher->setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
        for (const ProfileDaemon& daemon : kDaemons) {
            watcher->addWatchedService(QString::fromLatin1(daemon.service));
            // Naming the service makes the bus deliver only its owner's signals.
            bus_.connect(QString::fromLatin1(daemon.service), QString::fromLatin1(daemon.path), kPropertiesInterface,
                         QStringLiteral("PropertiesChanged"), this,
                         SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
        }
        connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] { refresh(); });
        lowPower_ = readActiveProfile() == kPowerSaver;
    }

    bool isLowPowerEnabled() const override { return lowPower_; }

private Q_SLOTS:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated)
    {
        bool ours = false;
        for (const ProfileDaemon& daemon : kDaemons)
            ours = ours || interface == QLatin1String(daemon.interface);
        if (!ours)
            return;
        if (changed.contains(kActiveProfile))
            setLowPower(changed.value(kActiveProfile).toString() == kPowerSaver);
        else if (invalidated.contains(kActiveProfile))
            refresh();
    }

private:
    // The first daemon that answers decides; none means not in power saving.
    QString readActiveProfile() const
    {
        for (const ProfileDaemon& daemon : kDaemons) {
            QDBusMessage get =
                QDBusMessage::createMethodCall(QString::fromLatin1(daemon.service), QString::fromLatin1(daemon.path),
                                               kPropertiesInterface, QStringLiteral("Get"));
            get << QString::fromLatin1(daemon.interface) << kActiveProfile;
            const QDBusMessage reply = bus_.call(get, QDBus::Block, kCallTimeoutMs);
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                continue;
            const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
            if (value.typeId() == QMetaType::QString)
                return value.toString();
        }
        return {};
    }

    void refresh() { setLowPower(readActiveProfile() == kPowerSaver); }

    void setLowPower(bool on)
    {
        lowPower_ = on;
        Q_EMIT lowPowerChanged();
    }

    QDBusConnection bus_;
    bool lowPower_ = false;
};

} // namespace

std::unique_ptr<PowerSource> PowerSource::createPowerProfiles()
{
    return createPowerProfiles(QDBusConnection::systemBus());
}

std::unique_ptr<PowerSource> PowerSource::createPowerProfiles(const QDBusConnection& bus)
{
    return std::make_unique<PowerProfilesSource>(bus);
}

#include "PowerSource_linux.moc"
