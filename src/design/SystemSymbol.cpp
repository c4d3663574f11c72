#include "design/SystemSymbol.h"

#include <QHash>
#include <QPainter>
#include <QPair>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QTransform>

#include <cmath>

namespace {

// Outline added around the fill, in ems: heavier weights are fuller and rounder.
double outlineFor(QFont::Weight weight)
{
    if (weight >= QFont::Bold)
        return 0.075;
    if (weight >= QFont::DemiBold)
        return 0.06;
    if (weight >= QFont::Medium)
        return 0.045;
    return 0.035;
}

QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

// The glyphs in ems, before the weight's outline.
QPainterPath basePath(const QString& name)
{
    if (name == QLatin1String("play.fill"))
        return polygon({{-0.27, -0.35}, {0.33, 0.0}, {-0.27, 0.35}});
    if (name == QLatin1String("pause.fill")) {
        QPainterPath path;
        path.addRoundedRect(QRectF(-0.28, -0.35, 0.19, 0.70), 0.04, 0.04);
        path.addRoundedRect(QRectF(0.09, -0.35, 0.19, 0.70), 0.04, 0.04);
        return path;
    }
    if (name == QLatin1String("forward.fill")) {
        QPainterPath path = polygon({{-0.52, -0.30}, {0.0, 0.0}, {-0.52, 0.30}});
        path.addPath(polygon({{0.0, -0.30}, {0.52, 0.0}, {0.0, 0.30}}));
        return path;
    }
    if (name == QLatin1String("backward.fill")) {
        QPainterPath path = polygon({{0.52, -0.30}, {0.0, 0.0}, {0.52, 0.30}});
        path.addPath(polygon({{0.0, -0.30}, {-0.52, 0.0}, {0.0, 0.30}}));
        return path;
    }
    if (name == QLatin1String("music.note")) {
        QPainterPath head;
        head.addEllipse(QPointF(0, 0), 0.17, 0.125);
        QPainterPath path = QTransform().translate(-0.10, 0.30).rotate(-22).map(head);
        QPainterPath stem;
        stem.addRect(QRectF(0.015, -0.42, 0.065, 0.72));
        path = path.united(stem);
        QPainterPath flag;
        flag.moveTo(0.03, -0.42);
        flag.cubicTo(0.16, -0.36, 0.32, -0.26, 0.26, -0.04);
        flag.cubicTo(0.25, -0.16, 0.16, -0.21, 0.05, -0.23);
        flag.closeSubpath();
        return path.united(flag);
    }
    if (name == QLatin1String("waveform")) {
        // Rounded bars, tall in the middle.
        QPainterPath path;
        const double heights[] = {0.22, 0.46, 0.78, 0.56, 0.90, 0.50, 0.30};
        const double bar = 0.075;
        const double step = 0.15;
        for (int i = 0; i < 7; ++i) {
            const double x = (i - 3) * step - bar / 2;
            path.addRoundedRect(QRectF(x, -heights[i] / 2, bar, heights[i]), bar / 2, bar / 2);
        }
        return path;
    }
    if (name == QLatin1String("checkmark"))
        return polygon({{-0.42, 0.02}, {-0.30, -0.10}, {-0.12, 0.10}, {0.30, -0.40}, {0.42, -0.28}, {-0.12, 0.34}});
    if (name == QLatin1String("chevron.right"))
        return polygon({{-0.20, -0.40}, {-0.06, -0.50}, {0.26, 0.0}, {-0.06, 0.50}, {-0.20, 0.40}, {0.06, 0.0}});
    if (name == QLatin1String("chevron.down"))
        return polygon({{-0.40, -0.20}, {-0.50, -0.06}, {0.0, 0.26}, {0.50, -0.06}, {0.40, -0.20}, {0.0, 0.06}});
    if (name == QLatin1String("bolt.slash.fill")) {
        QPainterPath bolt = polygon({{0.10, -0.46}, {-0.26, 0.06}, {-0.02, 0.06}, {-0.10, 0.46},
                                     {0.26, -0.06}, {0.02, -0.06}});
        // The slash cuts a gap through the bolt and lies across it.
        QPainterPath gap;
        gap.addRect(QRectF(-0.05, -0.62, 0.10, 1.24));
        const QTransform tilt = QTransform().rotate(-45);
        bolt = bolt.subtracted(tilt.map(gap));
        QPainterPath slash;
        slash.addRoundedRect(QRectF(-0.025, -0.50, 0.05, 1.0), 0.025, 0.025);
        return bolt.united(tilt.map(slash));
    }
    return {};
}

} // namespace

namespace SystemSymbol {

bool exists(const QString& name) { return !basePath(name).isEmpty(); }

QPainterPath path(const QString& name, double pointSize, QFont::Weight weight)
{
    if (!(pointSize > 0) || !std::isfinite(pointSize))
        return {};
    // Built once per name and weight (the outline union is the costly part);
    // the interface draws on the GUI thread only.
    static QHash<QPair<QString, int>, QPainterPath> cache;
    const auto key = qMakePair(name, int(weight));
    auto found = cache.constFind(key);
    if (found == cache.constEnd()) {
        QPainterPath glyph = basePath(name);
        if (!glyph.isEmpty()) {
            QPainterPathStroker stroker;
            stroker.setWidth(outlineFor(weight));
            stroker.setJoinStyle(Qt::RoundJoin);
            stroker.setCapStyle(Qt::RoundCap);
            glyph = glyph.united(stroker.createStroke(glyph)).simplified();
            const QPointF centre = glyph.boundingRect().center();
            glyph.translate(-centre);
        }
        found = cache.insert(key, glyph);
    }
    if (found->isEmpty())
        return {};
    return QTransform::fromScale(pointSize, pointSize).map(*found);
}

void draw(QPainter& painter, const QString& name, QPointF centre, double pointSize, QFont::Weight weight,
          const QColor& color)
{
    const QPainterPath glyph = path(name, pointSize, weight);
    if (glyph.isEmpty() || color.alpha() == 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(centre);
    painter.fillPath(glyph, color);
    painter.restore();
}

} // namespace SystemSymbol
