#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <cstddef>
#include <cstdint>

// Reads structured values off the front of a fuzz input. Every read
// succeeds: past the end it gives zeros and empty texts, so any bytes build
// a value.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size);

    bool atEnd() const { return offset_ >= size_; }

    std::uint8_t byte();
    bool flag() { return (byte() & 1) != 0; }
    // One of 0 to count - 1.
    int pick(int count);
    std::int64_t integer();
    std::uint64_t unsignedInteger();
    // Any bit pattern, NaNs and infinities included.
    double real();

    // A UTF-8 text of at most `maxBytes` bytes, its length read first.
    QString text(std::size_t maxBytes = 64);
    QByteArray bytes(std::size_t maxBytes = 64);
    // Everything that is left, as it is and as UTF-8.
    QByteArray restBytes();
    QString rest() { return QString::fromUtf8(restBytes()); }

    // A value of one of the types a D-Bus message or a player notification
    // can carry: strings, string lists, object paths, every integer width,
    // doubles, booleans, byte arrays, nested variants, maps and lists.
    QVariant variant(int depth = 2);
    // A map whose keys are mostly taken from `keys`, so the reader under
    // test meets the keys it looks for.
    QVariantMap map(const QStringList& keys, int depth = 2);

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t offset_ = 0;
};
