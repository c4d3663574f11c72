#include "platform/OutsideText.h"

#include <QTextBoundaryFinder>

namespace OutsideText {

QString cut(const QString& text)
{
    if (text.size() <= kMaxLength)
        return text;
    // Whether the cut point is a boundary depends only on what comes before
    // it and the one unit after it, so the rest of a huge text is not read.
    const QString head = text.left(kMaxLength + 1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, head);
    finder.setPosition(kMaxLength);
    if (!finder.isAtBoundary())
        finder.toPreviousBoundary();
    return text.left(std::max<qsizetype>(0, finder.position()));
}

QString address(const QString& text) { return text.size() > kMaxAddressLength ? QString() : text; }

} // namespace OutsideText
