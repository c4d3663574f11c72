#pragma once

#include <QString>

// Texts from outside the program (titles, artists, albums) are cut where
// they enter, so none can make drawing, logging or storing cost more than a
// short text does. Addresses are never cut: a cut one would lead elsewhere.
namespace OutsideText {

constexpr qsizetype kMaxLength = 1000;
constexpr qsizetype kMaxAddressLength = 2048;

// At most kMaxLength UTF-16 units, ending at a grapheme boundary.
QString cut(const QString& text);
// Empty when longer than kMaxAddressLength.
QString address(const QString& text);

} // namespace OutsideText
