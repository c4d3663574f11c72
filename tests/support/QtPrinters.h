#pragma once

#include <QString>

#include <ostream>

// Readable failure messages for texts. Every test file sees this first (the
// test build force-includes it), so gtest prints a QString, also inside a
// list or an optional, as the text it holds rather than as raw elements.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
