#include "online/AppleMusicLyricsService.h"

#include "online/LrcParser.h"
#include "online/LyricText.h"
#include "platform/AppContext.h"
#include "platform/DebugLog.h"
#include "platform/OutsideText.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>

namespace {

std::optional<double> floatingPoint(QStringView text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QString> attribute(const QXmlStreamAttributes& attributes, QLatin1StringView name)
{
    for (const QXmlStreamAttribute& a : attributes)
        if (a.qualifiedName() == name)
            return a.value().toString();
    return std::nullopt;
}

// Collects the result of one parse.
class TTMLParserDelegate {
public:
    QList<SyncedLyric> lines;

    void elementStarted(QStringView name, const QXmlStreamAttributes& attributes)
    {
        if (name == u"p") {
            inLine_ = true;
            lineStart_ =
                AppleMusicLyricsService::parseTime(attribute(attributes, QLatin1StringView("begin"))).value_or(0);
            wordsThisLine_.clear();
            lineTextBuffer_.clear();
        } else if (name == u"span") {
            const std::optional<double> begin =
                AppleMusicLyricsService::parseTime(attribute(attributes, QLatin1StringView("begin")));
            const std::optional<double> end =
                AppleMusicLyricsService::parseTime(attribute(attributes, QLatin1StringView("end")));
            if (!begin || !end)
                return;
            inWord_ = true;
            wordStart_ = *begin;
            wordEnd_ = *end;
            wordTextBuffer_.clear();
        }
    }

    void charactersFound(QStringView text)
    {
        if (inWord_)
            wordTextBuffer_ += text;
        else if (inLine_)
            lineTextBuffer_ += text;
    }

    void elementEnded(QStringView name)
    {
        if (name == u"span") {
            if (!inWord_)
                return;
            const QString trimmed = OutsideText::cut(wordTextBuffer_.trimmed());
            if (!trimmed.isEmpty())
                wordsThisLine_.append(LyricWord{wordStart_, wordEnd_, trimmed});
            lineTextBuffer_ += wordTextBuffer_;
            inWord_ = false;
        } else if (name == u"p") {
            inLine_ = false;
            QString text = lineTextBuffer_;
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
            text = OutsideText::cut(LyricText::trimBlanks(text));
            if (text.isEmpty() && wordsThisLine_.isEmpty())
                return;
            std::optional<QList<LyricWord>> words;
            if (!wordsThisLine_.isEmpty())
                words = wordsThisLine_;
            lines.append(SyncedLyric{lineStart_, text, words});
        }
    }

private:
    bool inLine_ = false;
    double lineStart_ = 0;
    QList<LyricWord> wordsThisLine_;
    QString lineTextBuffer_;
    bool inWord_ = false;
    double wordStart_ = 0;
    double wordEnd_ = 0;
    QString wordTextBuffer_;
};

} // namespace

AppleMusicLyricsService& AppleMusicLyricsService::shared()
{
    return AppContext::current().shared<AppleMusicLyricsService>();
}

std::optional<QList<SyncedLyric>> AppleMusicLyricsService::fetch(const QString&, const QString&, const QString&) const
{
    return std::nullopt;
}

std::optional<QList<SyncedLyric>> AppleMusicLyricsService::parseTTML(const QString& document) const
{
    QXmlStreamReader reader(document.toUtf8());
    // Element names are compared as written, prefixes included.
    reader.setNamespaceProcessing(false);
    TTMLParserDelegate delegate;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            delegate.elementStarted(reader.qualifiedName(), reader.attributes());
            break;
        case QXmlStreamReader::Characters:
            delegate.charactersFound(reader.text());
            break;
        case QXmlStreamReader::EndElement:
            delegate.elementEnded(reader.qualifiedName());
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        const QString description = reader.errorString();
        log(QStringLiteral("XMLParser failed: ") + (description.isEmpty() ? QStringLiteral("?") : description));
        return std::nullopt;
    }
    if (delegate.lines.isEmpty())
        return std::nullopt;
    return delegate.lines;
}

std::optional<double> AppleMusicLyricsService::parseTime(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    QStringView rest(*text);
    if (rest.endsWith(QLatin1Char('s')))
        rest.chop(1);
    QList<QStringView> parts;
    for (QStringView piece : rest.split(QLatin1Char(':')))
        if (!piece.isEmpty())
            parts.append(piece);
    switch (parts.size()) {
    case 1:
        return floatingPoint(parts[0]);
    case 2: {
        const std::optional<qint64> minutes = LyricText::wholeNumber(parts[0]);
        const std::optional<double> seconds = floatingPoint(parts[1]);
        if (!minutes || !seconds)
            return std::nullopt;
        return double(*minutes) * 60 + *seconds;
    }
    case 3: {
        const std::optional<qint64> hours = LyricText::wholeNumber(parts[0]);
        const std::optional<qint64> minutes = LyricText::wholeNumber(parts[1]);
        const std::optional<double> seconds = floatingPoint(parts[2]);
        if (!hours || !minutes || !seconds)
            return std::nullopt;
        return (double(*hours) * 3600 + double(*minutes) * 60) + *seconds;
    }
    default:
        return std::nullopt;
    }
}

void AppleMusicLyricsService::log(const QString& message)
{
    AppContext::current().log().append(QStringLiteral("AMLyrics"), message);
}
