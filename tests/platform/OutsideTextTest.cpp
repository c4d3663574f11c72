#include "platform/OutsideText.h"

#include <gtest/gtest.h>

namespace {

QString repeat(QChar c, qsizetype n) { return QString(n, c); }

TEST(OutsideText, IsCutAtTheLastGraphemeBoundaryWithinTheLimit)
{
    const QString a999 = repeat(QLatin1Char('a'), 999);
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xB5"); // one character, two units
    const QString flag = QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"); // two characters, one grapheme
    struct Case {
        const char* label;
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {"short", QStringLiteral("Blue Hour"), QStringLiteral("Blue Hour")},
        {"exactly the limit", repeat(QLatin1Char('x'), 1000), repeat(QLatin1Char('x'), 1000)},
        {"one over", repeat(QLatin1Char('x'), 1001), repeat(QLatin1Char('x'), 1000)},
        {"a megabyte", repeat(QLatin1Char('t'), 1 << 20), repeat(QLatin1Char('t'), 1000)},
        {"a pair of units across the limit", a999 + emoji + QStringLiteral("tail"), a999},
        {"a combining mark just after the limit", a999 + QStringLiteral("e\u0301z"), a999},
        {"a flag across the limit", repeat(QLatin1Char('a'), 997) + flag + QStringLiteral("z"),
         repeat(QLatin1Char('a'), 997)},
        {"a pair of units that ends at the limit", repeat(QLatin1Char('a'), 998) + emoji + QStringLiteral("z"),
         repeat(QLatin1Char('a'), 998) + emoji},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutsideText::cut(c.text), c.expected) << c.label;
}

TEST(OutsideText, AnAddressIsKeptWholeOrDropped)
{
    const QString base = QStringLiteral("https://i.example/");
    const QString fits = base + repeat(QLatin1Char('p'), 2048 - base.size());
    EXPECT_EQ(OutsideText::address(fits), fits);
    EXPECT_EQ(OutsideText::address(fits + QLatin1Char('p')), QString());
    EXPECT_EQ(OutsideText::address(QString()), QString());
}

} // namespace
