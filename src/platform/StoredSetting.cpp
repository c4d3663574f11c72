#include "platform/StoredSetting.h"

#include "platform/UserDefaults.h"

namespace {

// The typed read and write of UserDefaults for each setting type.
std::optional<bool> read(const UserDefaults& d, const QString& key, bool*) { return d.boolValue(key); }
std::optional<qint64> read(const UserDefaults& d, const QString& key, qint64*) { return d.integer(key); }
std::optional<double> read(const UserDefaults& d, const QString& key, double*) { return d.doubleValue(key); }
std::optional<QString> read(const UserDefaults& d, const QString& key, QString*) { return d.string(key); }
std::optional<QByteArray> read(const UserDefaults& d, const QString& key, QByteArray*) { return d.data(key); }
std::optional<QVariantMap> read(const UserDefaults& d, const QString& key, QVariantMap*) { return d.dictionary(key); }

void write(UserDefaults& d, const QString& key, bool value) { d.setBool(key, value); }
void write(UserDefaults& d, const QString& key, qint64 value) { d.setInteger(key, value); }
void write(UserDefaults& d, const QString& key, double value) { d.setDouble(key, value); }
void write(UserDefaults& d, const QString& key, const QString& value) { d.setString(key, value); }
void write(UserDefaults& d, const QString& key, const QByteArray& value) { d.setData(key, value); }
void write(UserDefaults& d, const QString& key, const QVariantMap& value) { d.setDictionary(key, value); }

} // namespace

template <typename T>
StoredSetting<T>::StoredSetting(UserDefaults& defaults, QString key, T fallback)
    : defaults_(&defaults)
    , key_(std::move(key))
    , fallback_(std::move(fallback))
{}

template <typename T>
std::optional<T> StoredSetting<T>::stored() const
{
    return read(*defaults_, key_, static_cast<T*>(nullptr));
}

template <typename T>
void StoredSetting<T>::store(const T& value)
{
    if (stored() != value)
        write(*defaults_, key_, value);
}

template <typename T>
void StoredSetting<T>::clear()
{
    defaults_->remove(key_);
}

template class StoredSetting<bool>;
template class StoredSetting<qint64>;
template class StoredSetting<double>;
template class StoredSetting<QString>;
template class StoredSetting<QByteArray>;
template class StoredSetting<QVariantMap>;
