#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QString>

class QPainter;

// Our own vector glyphs for the symbol names the interface uses (the pill's
// transport, the menus' row icons, the windows' tiles and chips). A test
// checks that every name the sources pass in is drawn here.
// A glyph is sized by a point size like text and centred on a point; an
// unknown name has an empty path and draws nothing.
namespace SystemSymbol {

bool exists(const QString& name);
// The glyph with its bounding box centred on (0, 0).
QPainterPath path(const QString& name, double pointSize, QFont::Weight weight = QFont::Normal);
void draw(QPainter& painter, const QString& name, QPointF centre, double pointSize, QFont::Weight weight,
          const QColor& color);

} // namespace SystemSymbol
