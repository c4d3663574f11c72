#include "design/Painting.h"
#include "design/SystemSymbol.h"
#include "support/ImageProbe.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QImage canvas(QSize size = QSize(40, 40), qreal ratio = 2)
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

TEST(SystemSymbols, EveryNameTheInterfaceUsesHasAGlyphOfItsSize)
{
    struct Case {
        const char* name;
        double minAspect, maxAspect; // width / height
    };
    for (const Case& c :
         {Case{"play.fill", 0.7, 1.0}, Case{"pause.fill", 0.7, 1.0}, Case{"forward.fill", 1.5, 2.0},
          Case{"backward.fill", 1.5, 2.0}, Case{"music.note", 0.4, 0.8}, Case{"speaker.wave.2", 0.9, 1.4},
          Case{"slider.horizontal.3", 1.0, 1.6}, Case{"command", 0.9, 1.1}, Case{"arrow.up.right", 0.9, 1.1},
          Case{"envelope", 1.2, 1.7}, Case{"music.note.list", 0.9, 1.4}, Case{"chart.bar.fill", 0.8, 1.2}}) {
        const QString name = QString::fromLatin1(c.name);
        ASSERT_TRUE(SystemSymbol::exists(name)) << c.name;
        const QRectF box = SystemSymbol::path(name, 10, QFont::DemiBold).boundingRect();
        EXPECT_NEAR(box.center().x(), 0, 0.01) << c.name;
        EXPECT_NEAR(box.center().y(), 0, 0.01) << c.name;
        EXPECT_GT(box.height(), 6) << c.name;
        EXPECT_LT(box.height(), 11) << c.name;
        EXPECT_GE(box.width() / box.height(), c.minAspect) << c.name;
        EXPECT_LE(box.width() / box.height(), c.maxAspect) << c.name;
        // Heavier weights are fuller.
        EXPECT_GT(SystemSymbol::path(name, 10, QFont::Bold).boundingRect().width(),
                  SystemSymbol::path(name, 10, QFont::Normal).boundingRect().width())
            << c.name;
    }
    // The two directions mirror each other.
    const QRectF forward = SystemSymbol::path(QStringLiteral("forward.fill"), 10).boundingRect();
    const QRectF backward = SystemSymbol::path(QStringLiteral("backward.fill"), 10).boundingRect();
    EXPECT_NEAR(forward.width(), backward.width(), 0.01);
}

TEST(SystemSymbols, UnknownNameDrawsNothing)
{
    EXPECT_FALSE(SystemSymbol::exists(QStringLiteral("no.such.symbol")));
    EXPECT_TRUE(SystemSymbol::path(QStringLiteral("no.such.symbol"), 10).isEmpty());
    QImage image = canvas();
    {
        QPainter painter(&image);
        SystemSymbol::draw(painter, QStringLiteral("no.such.symbol"), QPointF(20, 20), 12, QFont::Bold, Qt::white);
        SystemSymbol::draw(painter, QStringLiteral("play.fill"), QPointF(20, 20), std::nan(""), QFont::Bold, Qt::white);
    }
    EXPECT_TRUE(ImageProbe::contentBounds(image, Qt::transparent, 1).isEmpty());
}

TEST(SystemSymbols, PlayPointsRight)
{
    QImage image = canvas();
    {
        QPainter painter(&image);
        SystemSymbol::draw(painter, QStringLiteral("play.fill"), QPointF(20, 20), 20, QFont::Bold, Qt::white);
    }
    // Tall at its left edge, a point at its right.
    EXPECT_GT(ImageProbe::at(image, QPointF(15, 14)).alpha(), 200);
    EXPECT_LT(ImageProbe::at(image, QPointF(25, 14)).alpha(), 30);
    EXPECT_GT(ImageProbe::at(image, QPointF(25, 20)).alpha(), 200);
}

TEST(Painting, ContinuousCornersAndTheirFallback)
{
    const QRectF rect(0, 0, 40, 20);
    const QPainterPath smooth = Painting::continuousRoundedRect(rect, 5);
    EXPECT_EQ(smooth.boundingRect(), rect);
    EXPECT_TRUE(smooth.contains(QPointF(20, 10)));
    EXPECT_FALSE(smooth.contains(QPointF(0.3, 0.3)));
    // The smooth corner leaves the edge farther from the corner than a circular one.
    EXPECT_FALSE(smooth.contains(QPointF(4.0, 0.12)));
    QPainterPath circular;
    circular.addRoundedRect(rect, 5, 5);
    EXPECT_TRUE(circular.contains(QPointF(4.0, 0.12)));
    // Too tight for the smooth curve: circular corners, radius limited to half the side.
    const QPainterPath capsule = Painting::continuousRoundedRect(QRectF(0, 0, 30, 3), 9);
    EXPECT_EQ(capsule.boundingRect(), QRectF(0, 0, 30, 3));
    EXPECT_TRUE(Painting::continuousRoundedRect(QRectF(0, 0, 0, 5), 2).isEmpty());
}

TEST(Painting, InnerBorderStaysInsideTheShape)
{
    QImage image = canvas();
    {
        QPainter painter(&image);
        Painting::strokeInnerBorder(
            painter,
            [](const QRectF& r) {
                QPainterPath p;
                p.addRect(r);
                return p;
            },
            QRectF(10, 10, 20, 20), 1, Qt::white);
    }
    const QRect bounds = ImageProbe::contentBounds(image, Qt::transparent, 8);
    EXPECT_EQ(bounds, QRect(20, 20, 40, 40));
}

TEST(Painting, SoftShadowSpreadsAroundTheContentAndFadesOut)
{
    QImage image = canvas();
    {
        QPainter painter(&image);
        Painting::drawWithShadow(painter, QRectF(15, 15, 10, 10), Qt::black, 4, QPointF(0, 2),
                                 [](QPainter& p) { p.fillRect(QRectF(15, 15, 10, 10), Qt::white); });
    }
    EXPECT_TRUE(ImageProbe::near(ImageProbe::at(image, QPointF(20, 20)), Qt::white, 2));
    const int near = ImageProbe::at(image, QPointF(20, 26)).alpha();
    const int far = ImageProbe::at(image, QPointF(20, 31)).alpha();
    EXPECT_GT(near, far);
    EXPECT_GT(far, 0);
    EXPECT_EQ(ImageProbe::at(image, QPointF(20, 39)).alpha(), 0);
    // Offset down: more shadow below than above.
    EXPECT_GT(near, ImageProbe::at(image, QPointF(20, 14)).alpha());
}

TEST(Painting, FadeMaskRampsAtBothEndsAndClearsOutsideTheBox)
{
    const QRectF area(0, 0, 40, 10);
    QImage layer = Painting::makeLayer(area, 2);
    layer.fill(Qt::white);
    Painting::applyHorizontalFadeMask(layer, area, QRectF(0, 0, 30, 10), 6, 8);
    EXPECT_LT(ImageProbe::at(layer, QPointF(0.5, 5)).alpha(), 40);
    EXPECT_NEAR(ImageProbe::at(layer, QPointF(3, 5)).alpha(), 128, 25);
    EXPECT_EQ(ImageProbe::at(layer, QPointF(15, 5)).alpha(), 255);
    EXPECT_NEAR(ImageProbe::at(layer, QPointF(26, 5)).alpha(), 128, 25);
    EXPECT_EQ(ImageProbe::at(layer, QPointF(35, 5)).alpha(), 0);
}

namespace {

// Where the sources hand a symbol name on: the kit's own calls, the fields
// that carry a row's or a chip's symbol, and the builders that take one.
const QRegularExpression kSymbolCall(QStringLiteral(
    R"re((?:SystemSymbol::(?:draw|path|exists)|\baction|\btoggle|\bsubmenu|\blinkButton|\bLinkChip|\baddCard|\bPermissionCard)\s*\()re"));
const QRegularExpression kSymbolField(QStringLiteral(R"re(\b(?:image|icon|icon_|mark|systemImage|symbol)\s*=[^=])re"));
const QRegularExpression kWordLiteral(QStringLiteral(R"re("([a-z][a-z0-9]*(?:\.[a-z0-9]+)*)")re"));
// Dotted lowercase names are symbols wherever they stand, unless they are
// identifiers, settings keys, files or hosts.
const QRegularExpression kDottedLiteral(QStringLiteral(R"re("([a-z][a-z0-9]*(?:\.[a-z0-9]+)+)")re"));
const QRegularExpression kNotASymbol(
    QStringLiteral(R"re(^(?:com|org|net|io|orvella)\.|\.(?:json|log|desktop|conf|txt|png|svg|com|net|org|io|app)$)re"));

// The text from `open` (an opening parenthesis or an '=') to the end of the
// call or statement, skipping what string literals hold.
QString argumentsFrom(const QString& text, qsizetype open)
{
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == QLatin1Char('"'))
                quoted = false;
            continue;
        }
        if (c == QLatin1Char('"'))
            quoted = true;
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth <= 0 && text[open] == QLatin1Char('('))
            return text.mid(open, i - open + 1);
        else if (c == QLatin1Char(';') && depth <= 0)
            return text.mid(open, i - open);
    }
    return text.mid(open);
}

QString withoutComments(QString text)
{
    static const QRegularExpression lineComment(QStringLiteral(R"re((^|\s)//[^\n]*)re"));
    static const QRegularExpression blockComment(QStringLiteral(R"re(/\*.*?\*/)re"),
                                                 QRegularExpression::DotMatchesEverythingOption);
    return text.remove(blockComment).remove(lineComment);
}

} // namespace

TEST(SystemSymbols, EveryNameTheSourcesUseHasAGlyph)
{
    const QString sources = QDir::cleanPath(QStringLiteral(ORVELLA_TEST_DATA "/../../src"));
    ASSERT_TRUE(QDir(sources).exists()) << sources.toStdString();
    QMap<QString, QString> used; // name -> first file using it
    QDirIterator files(sources, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (QFileInfo(path).baseName() == QLatin1String("SystemSymbol"))
            continue; // the kit itself
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString text = withoutComments(QString::fromUtf8(file.readAll()));
        const QString where = QDir(sources).relativeFilePath(path);
        auto note = [&](const QString& name) {
            if (!kNotASymbol.match(name).hasMatch() && !used.contains(name))
                used.insert(name, where);
        };
        for (const auto& match : kDottedLiteral.globalMatch(text))
            note(match.captured(1));
        for (const QRegularExpression* context : {&kSymbolCall, &kSymbolField}) {
            for (const auto& site : context->globalMatch(text)) {
                const QString arguments = argumentsFrom(text, site.capturedEnd() - 1);
                for (const auto& literal : kWordLiteral.globalMatch(arguments))
                    note(literal.captured(1));
            }
        }
    }
    // The scan finds the names it should (a broken scan passes vacuously).
    for (const char* known : {"play.fill", "heart", "speaker.wave.2", "checkmark", "envelope", "command"})
        EXPECT_TRUE(used.contains(QString::fromLatin1(known))) << known;
    for (auto it = used.cbegin(); it != used.cend(); ++it)
        EXPECT_TRUE(SystemSymbol::exists(it.key())) << it.key().toStdString() << " in " << it.value().toStdString();
}
