#pragma once

#include "platform/SecretStore.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPair>
#include <QPointer>

// Secrets in a map. Answers arrive on the main queue, as the keyring's do;
// with holdReads set, reads wait until release() (a slow keyring at start).
class FakeSecretStore final : public SecretStore {
public:
    using Key = QPair<QString, QString>;

    QHash<Key, QString> items;
    bool holdReads = false;
    bool refuseWrites = false; // the keyring said no and nothing was kept
    int reads = 0;
    int writes = 0;
    int removes = 0;

    std::optional<QString> item(const QString& service, const QString& account) const
    {
        const auto found = items.constFind({service, account});
        return found == items.constEnd() ? std::nullopt : std::optional<QString>(*found);
    }

    void read(const QString& service, const QString& account, QObject* context,
              std::function<void(std::optional<QString>)> done) override
    {
        ++reads;
        Pending pending{{service, account}, QPointer<QObject>(context), context != nullptr, std::move(done)};
        if (holdReads) {
            held_.append(std::move(pending));
            return;
        }
        answer(std::move(pending));
    }

    void write(const QString& service, const QString& account, const QString& value, QObject* context,
               std::function<void(bool)> done) override
    {
        ++writes;
        if (!refuseWrites)
            items.insert({service, account}, value);
        post(context, [done = std::move(done), ok = !refuseWrites] {
            if (done)
                done(ok);
        });
    }

    void remove(const QString& service, const QString& account, QObject* context,
                std::function<void(bool)> done) override
    {
        ++removes;
        items.remove({service, account});
        post(context, [done = std::move(done)] {
            if (done)
                done(true);
        });
    }

    // Lets the held reads answer, with what the items hold now.
    void release()
    {
        holdReads = false;
        auto held = std::move(held_);
        held_.clear();
        for (auto& pending : held)
            answer(std::move(pending));
    }

private:
    struct Pending {
        Key key;
        QPointer<QObject> context;
        bool hasContext = false;
        std::function<void(std::optional<QString>)> done;
    };

    void answer(Pending pending)
    {
        QObject* target = pending.hasContext ? pending.context.data() : nullptr;
        if (pending.hasContext && !target)
            return;
        post(target, [this, key = pending.key, done = std::move(pending.done)] { done(item(key.first, key.second)); });
    }

    static void post(QObject* context, std::function<void()> work)
    {
        static QObject anywhere;
        QMetaObject::invokeMethod(context ? context : &anywhere, std::move(work), Qt::QueuedConnection);
    }

    QList<Pending> held_;
};
