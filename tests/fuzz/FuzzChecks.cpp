#include "FuzzChecks.h"

#include <cstdio>
#include <cstdlib>

namespace {

void abortOnFailure(const char* file, int line, const QString& message)
{
    std::fprintf(stderr, "%s:%d: fuzz invariant broken: %s\n", file, line, message.toLocal8Bit().constData());
    std::abort();
}

FuzzCheckHandler g_handler = &abortOnFailure;

} // namespace

void fuzzCheckFailed(const char* file, int line, const char* condition, const QString& what)
{
    g_handler(file, line, QString::fromLatin1(condition) + QStringLiteral(" — ") + what);
}

void setFuzzCheckHandler(FuzzCheckHandler handler) { g_handler = handler ? handler : &abortOnFailure; }

QString quoted(const QString& text)
{
    constexpr qsizetype kShown = 200;
    QString out = QStringLiteral("\"");
    for (qsizetype i = 0; i < text.size() && i < kShown; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\') + c;
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    if (text.size() > kShown)
        out += QStringLiteral("…(%1 more)").arg(text.size() - kShown);
    return out + QLatin1Char('"');
}
