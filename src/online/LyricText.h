#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Text helpers shared by the LRC and TTML readers.
namespace LyricText {

// Optional sign and ASCII digits only, within the signed 64-bit range.
std::optional<qint64> wholeNumber(QStringView text);

// Strips tabs and Unicode space separators (Zs) at both ends; nothing else.
QString trimBlanks(QStringView text);

// Each line (ended by LF, CR LF or a lone CR) cut as any outside text is;
// the line ends stay as they were.
QString cutEachLine(const QString& text);

} // namespace LyricText
