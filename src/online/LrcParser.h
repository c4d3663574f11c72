#pragma once

#include "online/SyncedLyric.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// Text helpers shared by the LRC and TTML readers.
namespace LrcParser {

// LRC text into timed lines, stably sorted by time. Never fails.
QList<SyncedLyric> parse(const QString& text);

// Optional sign and ASCII digits only, within the signed 64-bit range.
std::optional<qint64> wholeNumber(QStringView text);

// Strips tabs and Unicode space separators (Zs) at both ends; nothing else.
QString trimBlanks(QStringView text);

} // namespace LrcParser
