#include "platform/SecretStore.h"

#include "platform/SystemLog.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QHash>
#include <QMetaObject>
#include <QPointer>

#include <qt6keychain/keychain.h>

namespace {

using Key = QPair<QString, QString>;

void deliver(QObject* context, std::function<void()> work)
{
    if (!context) {
        work();
        return;
    }
    QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

// Values held for the life of the process; also the keyring's fall-back.
class MemorySecrets {
public:
    std::optional<QString> value(const Key& key) const
    {
        const auto found = values_.constFind(key);
        if (found == values_.constEnd())
            return std::nullopt;
        return *found;
    }
    bool contains(const Key& key) const { return values_.contains(key); }
    void set(const Key& key, const QString& value) { values_.insert(key, value); }
    void remove(const Key& key) { values_.remove(key); }

private:
    QHash<Key, QString> values_;
};

class InMemorySecretStore final : public SecretStore {
public:
    void read(const QString& service, const QString& account, QObject* context,
              std::function<void(std::optional<QString>)> done) override
    {
        auto value = memory_.value({service, account});
        deliver(context, [done = std::move(done), value] { done(value); });
    }
    void write(const QString& service, const QString& account, const QString& value, QObject* context,
               std::function<void(bool)> done) override
    {
        memory_.set({service, account}, value);
        if (done)
            deliver(context, [done = std::move(done)] { done(true); });
    }
    void remove(const QString& service, const QString& account, QObject* context,
                std::function<void(bool)> done) override
    {
        memory_.remove({service, account});
        if (done)
            deliver(context, [done = std::move(done)] { done(true); });
    }

private:
    MemorySecrets memory_;
};

bool isAbsent(QKeychain::Error error) { return error == QKeychain::EntryNotFound; }

class KeyringSecretStore final : public SecretStore {
public:
    void read(const QString& service, const QString& account, QObject* context,
              std::function<void(std::optional<QString>)> done) override
    {
        const Key key{service, account};
        if (memory_.contains(key)) {
            deliver(context, [done = std::move(done), value = memory_.value(key)] { done(value); });
            return;
        }
        auto* job = new QKeychain::ReadPasswordJob(service);
        prepare(job, account);
        QPointer<QObject> guard(context);
        QObject::connect(job, &QKeychain::Job::finished, job,
                         [this, job, key, guard, hasContext = context != nullptr, done = std::move(done)] {
                             std::optional<QString> value;
                             if (job->error() == QKeychain::NoError)
                                 value = job->textData();
                             else if (!isAbsent(job->error()))
                                 fellBack(job);
                             // A value written to memory meanwhile wins.
                             if (memory_.contains(key))
                                 value = memory_.value(key);
                             if (hasContext && !guard)
                                 return;
                             done(value);
                         });
        job->start();
    }

    void write(const QString& service, const QString& account, const QString& value, QObject* context,
               std::function<void(bool)> done) override
    {
        const Key key{service, account};
        if (memory_.contains(key)) {
            memory_.set(key, value);
            if (done)
                deliver(context, [done = std::move(done)] { done(true); });
            return;
        }
        auto* job = new QKeychain::WritePasswordJob(service);
        prepare(job, account);
        job->setTextData(value);
        QPointer<QObject> guard(context);
        QObject::connect(job, &QKeychain::Job::finished, job,
                         [this, job, key, value, guard, hasContext = context != nullptr, done = std::move(done)] {
                             if (job->error() != QKeychain::NoError) {
                                 fellBack(job);
                                 memory_.set(key, value);
                             }
                             if (done && (!hasContext || guard))
                                 done(true);
                         });
        job->start();
    }

    void remove(const QString& service, const QString& account, QObject* context,
                std::function<void(bool)> done) override
    {
        const Key key{service, account};
        const bool wasInMemory = memory_.contains(key);
        memory_.remove(key);
        if (wasInMemory) {
            if (done)
                deliver(context, [done = std::move(done)] { done(true); });
            return;
        }
        auto* job = new QKeychain::DeletePasswordJob(service);
        prepare(job, account);
        QPointer<QObject> guard(context);
        QObject::connect(job, &QKeychain::Job::finished, job,
                         [this, job, guard, hasContext = context != nullptr, done = std::move(done)] {
                             const bool ok = job->error() == QKeychain::NoError || isAbsent(job->error());
                             if (!ok)
                                 fellBack(job);
                             if (done && (!hasContext || guard))
                                 done(ok);
                         });
        job->start();
    }

private:
    static void prepare(QKeychain::Job* job, const QString& account)
    {
        job->setAutoDelete(true);
        // Never the library's plain-file fall-back.
        job->setInsecureFallback(false);
        job->setKey(account);
    }

    // No one answers for the Secret Service name: not running, not activatable.
    static bool secretServiceMissing()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected() || !bus.interface())
            return true;
        const QString name = QStringLiteral("org.freedesktop.secrets");
        if (bus.interface()->isServiceRegistered(name))
            return false;
        const QDBusReply<QStringList> activatable = bus.interface()->call(QStringLiteral("ListActivatableNames"));
        return !activatable.isValid() || !activatable.value().contains(name);
    }

    void fellBack(const QKeychain::Job* job)
    {
        if (loggedNoService_ && loggedRefused_)
            return;
        const bool noService = job->error() == QKeychain::NoBackendAvailable
            || job->error() == QKeychain::NotImplemented || secretServiceMissing();
        if (noService ? loggedNoService_ : loggedRefused_)
            return;
        (noService ? loggedNoService_ : loggedRefused_) = true;
        if (noService)
            qCWarning(platformLog).noquote()
                << "[Orvella] No Secret Service is running; account tokens are kept in memory until Orvella quits.";
        else
            qCWarning(platformLog).noquote() << "[Orvella] The keyring is locked or refused access; account tokens are "
                                                "kept in memory until Orvella quits.";
    }

    MemorySecrets memory_;
    bool loggedNoService_ = false;
    bool loggedRefused_ = false;
};

} // namespace

std::unique_ptr<SecretStore> SecretStore::createKeyring() { return std::make_unique<KeyringSecretStore>(); }
std::unique_ptr<SecretStore> SecretStore::createInMemory() { return std::make_unique<InMemorySecretStore>(); }
