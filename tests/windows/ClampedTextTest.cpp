#include "windows/ClampedText.h"

#include <QFont>

#include <gtest/gtest.h>

namespace {

TEST(ClampedText, WrapsToItsLineLimitAndMarksACutWithAnEllipsis)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    const QString combining = QString(40, QLatin1Char('x')).replace(QLatin1Char('x'), QStringLiteral("e\u0301"));
    const struct {
        QString text;
        int maxLines;
        int width;
        int lines;
        bool cut;
    } cases[] = {
        {QStringLiteral("Switch audio output"), 2, 300, 1, false},
        {QStringLiteral("Help us count active installs. No email, no listening data, ever."), 2, 150, 2, true},
        {QStringLiteral("Help us count active installs. No email, no listening data, ever."), 0, 150, 3, false},
        {QStringLiteral("Help us count active installs. No email, no listening data, ever."), 2, 1000, 1, false},
        {combining, 1, 60, 1, true},
    };
    for (const auto& c : cases) {
        ClampedText text(c.text, font, Qt::white, c.maxLines);
        const QStringList lines = text.lines(c.width);
        const std::string name = c.text.left(20).toStdString() + " at " + std::to_string(c.width);
        EXPECT_EQ(lines.size(), c.lines) << name;
        EXPECT_EQ(lines.last().endsWith(QChar(0x2026)), c.cut) << name;
        if (c.cut) {
            // Cut between graphemes: no letter loses its accent.
            const QString kept = lines.last().chopped(1);
            ASSERT_FALSE(kept.isEmpty()) << name;
            if (c.text == combining) {
                EXPECT_EQ(kept.back(), QChar(0x0301)) << name;
            }
        }
        EXPECT_EQ(text.heightForWidth(c.width), int(std::ceil(c.lines * QFontMetricsF(font).lineSpacing()))) << name;
    }
}

} // namespace
