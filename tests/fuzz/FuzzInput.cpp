#include "FuzzInput.h"

#include <QDBusObjectPath>
#include <QDBusVariant>

#include <algorithm>
#include <cstring>

FuzzInput::FuzzInput(const std::uint8_t* data, std::size_t size)
    : data_(data)
    , size_(size)
{}

std::uint8_t FuzzInput::byte() { return offset_ < size_ ? data_[offset_++] : 0; }

int FuzzInput::pick(int count) { return count <= 0 ? 0 : byte() % count; }

std::uint64_t FuzzInput::unsignedInteger()
{
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | byte();
    return value;
}

std::int64_t FuzzInput::integer()
{
    const std::uint64_t bits = unsignedInteger();
    std::int64_t value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double FuzzInput::real()
{
    const std::uint64_t bits = unsignedInteger();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QByteArray FuzzInput::bytes(std::size_t maxBytes)
{
    const std::size_t wanted = std::min<std::size_t>(byte(), maxBytes);
    const std::size_t length = std::min(wanted, size_ - std::min(offset_, size_));
    QByteArray out(reinterpret_cast<const char*>(data_ + std::min(offset_, size_)), qsizetype(length));
    offset_ += length;
    return out;
}

QString FuzzInput::text(std::size_t maxBytes) { return QString::fromUtf8(bytes(maxBytes)); }

QByteArray FuzzInput::restBytes()
{
    const std::size_t start = std::min(offset_, size_);
    offset_ = size_;
    return QByteArray(reinterpret_cast<const char*>(data_ + start), qsizetype(size_ - start));
}

QVariant FuzzInput::variant(int depth)
{
    const int kinds = depth > 0 ? 19 : 15;
    switch (pick(kinds)) {
    case 0:
        return QVariant(text());
    case 1:
        return QVariant(QStringList{text(), text()});
    case 2:
        return QVariant(bool(flag()));
    case 3:
        return QVariant(int(integer()));
    case 4:
        return QVariant(uint(unsignedInteger()));
    case 5:
        return QVariant(qlonglong(integer()));
    case 6:
        return QVariant(qulonglong(unsignedInteger()));
    case 7:
        return QVariant(real());
    case 8:
        return QVariant::fromValue(uchar(byte()));
    case 9:
        return QVariant::fromValue(short(integer()));
    case 10:
        return QVariant::fromValue(ushort(unsignedInteger()));
    case 11:
        return QVariant::fromValue(float(real()));
    case 12:
        return QVariant(bytes());
    case 13:
        return QVariant::fromValue(QDBusObjectPath(text()));
    case 14:
        return QVariant();
    // Nested kinds, only while depth is left.
    case 15:
        return QVariant::fromValue(QDBusVariant(variant(depth - 1)));
    case 16:
        return QVariant(map({}, depth - 1));
    case 17:
        return QVariant(QVariantList{variant(depth - 1), variant(depth - 1)});
    default:
        return QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(variant(depth - 1)))));
    }
}

QVariantMap FuzzInput::map(const QStringList& keys, int depth)
{
    QVariantMap out;
    const int entries = pick(keys.size() + 3);
    for (int i = 0; i < entries && !atEnd(); ++i) {
        const int which = keys.isEmpty() ? 0 : pick(keys.size() + 1);
        const QString key = which < keys.size() && !keys.isEmpty() ? keys[which] : text(16);
        out.insert(key, variant(depth));
    }
    return out;
}
