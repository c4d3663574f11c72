#pragma once

#include "online/SyncedLyric.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The LRC reader.
namespace LrcParser {

// LRC text into timed lines, stably sorted by time. Never fails.
QList<SyncedLyric> parse(const QString& text);

} // namespace LrcParser
