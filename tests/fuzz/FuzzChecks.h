#pragma once

#include <QString>

// An invariant of a target. A broken one aborts under libFuzzer (so it is
// reported and saved like a crash) and is a test failure in the replay.
#define FUZZ_CHECK(condition, what)                                                                                    \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            fuzzCheckFailed(__FILE__, __LINE__, #condition, (what));                                                   \
    } while (false)

using FuzzCheckHandler = void (*)(const char* file, int line, const QString& message);

void fuzzCheckFailed(const char* file, int line, const char* condition, const QString& what);
// The default prints the message and aborts.
void setFuzzCheckHandler(FuzzCheckHandler handler);

// For messages: a text with its control characters escaped, cut to a length
// that stays readable.
QString quoted(const QString& text);
