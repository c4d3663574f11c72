#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

class UserDefaults;

// One key of the user defaults seen as a typed setting with a default: the
// shape every settings owner shares. A value of another type under the key
// reads as the default. Storing a value equal to the stored one writes
// nothing, so an unchanged setting never rewrites the settings file.
// Holds the store by reference; the owner must not outlive it.
template <typename T>
class StoredSetting {
public:
    StoredSetting(UserDefaults& defaults, QString key, T fallback = T{});

    const QString& key() const { return key_; }
    const T& fallback() const { return fallback_; }

    // The stored value when one of this type is there.
    std::optional<T> stored() const;
    // The stored value, else the default.
    T value() const { return stored().value_or(fallback_); }
    // Writes unless the same value of this type is already stored.
    void store(const T& value);
    // Removes the key, so the default reads again; an absent key writes nothing.
    void clear();

private:
    UserDefaults* defaults_;
    QString key_;
    T fallback_;
};

extern template class StoredSetting<bool>;
extern template class StoredSetting<qint64>;
extern template class StoredSetting<double>;
extern template class StoredSetting<QString>;
extern template class StoredSetting<QByteArray>;
extern template class StoredSetting<QVariantMap>;
