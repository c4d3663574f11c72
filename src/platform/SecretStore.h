#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Small secrets (tokens) kept by the desktop's keyring, one text per
// (service, account). Every answer arrives later on the GUI thread, tied to a
// context object: nothing waits for the keyring. When the keyring is missing,
// locked or refuses, the values live in memory for the life of the process
// (never in a plain file), with one system-log line.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // The stored text, or nothing when the item is absent or unreadable.
    virtual void read(const QString& service, const QString& account, QObject* context,
                      std::function<void(std::optional<QString>)> done) = 0;
    // Replaces the item in place. `done` says whether the value is kept
    // (in the keyring or, failing that, in memory).
    virtual void write(const QString& service, const QString& account, const QString& value, QObject* context,
                       std::function<void(bool)> done = {}) = 0;
    // Removing an absent item is no error.
    virtual void remove(const QString& service, const QString& account, QObject* context,
                        std::function<void(bool)> done = {}) = 0;

    // The Secret Service through QtKeychain.
    static std::unique_ptr<SecretStore> createKeyring();
    // Memory only: where no keyring can be reached at all.
    static std::unique_ptr<SecretStore> createInMemory();
};
