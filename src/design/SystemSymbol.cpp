#include "design/SystemSymbol.h"

#include <QHash>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPair>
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

// An outlined glyph: the centre line stroked to the given width, in ems.
QPainterPath stroked(const QPainterPath& centreLine, double width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setCapStyle(Qt::RoundCap);
    return stroker.createStroke(centreLine).simplified();
}

QPainterPath ellipse(QPointF centre, double rx, double ry)
{
    QPainterPath path;
    path.addEllipse(centre, rx, ry);
    return path;
}

QPainterPath roundDisc(double radius)
{
    QPolygonF points;
    constexpr int kSides = 96;
    for (int i = 0; i < kSides; ++i) {
        const double angle = 2 * M_PI * i / kSides;
        points.append(QPointF(radius * std::cos(angle), radius * std::sin(angle)));
    }
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    return path;
}

QPainterPath line(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& p : points) {
        if (first)
            path.moveTo(p);
        else
            path.lineTo(p);
        first = false;
    }
    return path;
}

QPainterPath heartShape()
{
    QPainterPath path;
    path.moveTo(0, 0.40);
    path.cubicTo(-0.60, -0.02, -0.40, -0.60, 0, -0.22);
    path.cubicTo(0.40, -0.60, 0.60, -0.02, 0, 0.40);
    path.closeSubpath();
    return path;
}

QPainterPath thumbShape()
{
    QPainterPath path;
    path.addRoundedRect(QRectF(-0.42, -0.40, 0.18, 0.46), 0.04, 0.04);
    QPainterPath hand;
    hand.moveTo(-0.16, -0.40);
    hand.lineTo(0.30, -0.40);
    hand.quadTo(0.42, -0.38, 0.40, -0.26);
    hand.lineTo(0.34, 0.02);
    hand.quadTo(0.32, 0.10, 0.22, 0.10);
    hand.lineTo(0.04, 0.10);
    hand.lineTo(0.08, 0.34);
    hand.quadTo(0.06, 0.44, -0.04, 0.42);
    hand.lineTo(-0.16, 0.06);
    hand.closeSubpath();
    return path.united(hand);
}

QPainterPath noteShape()
{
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

QPainterPath barsShape()
{
    QPainterPath path;
    path.addRoundedRect(QRectF(-0.40, 0.02, 0.20, 0.40), 0.03, 0.03);
    path.addRoundedRect(QRectF(-0.10, -0.20, 0.20, 0.62), 0.03, 0.03);
    path.addRoundedRect(QRectF(0.20, -0.42, 0.20, 0.84), 0.03, 0.03);
    return path;
}

QPainterPath personShape()
{
    // A round head over rounded shoulders.
    QPainterPath shoulders;
    shoulders.moveTo(-0.36, 0.44);
    shoulders.cubicTo(-0.36, 0.10, -0.18, 0.02, 0, 0.02);
    shoulders.cubicTo(0.18, 0.02, 0.36, 0.10, 0.36, 0.44);
    shoulders.closeSubpath();
    return ellipse({0, -0.24}, 0.18, 0.18).united(shoulders);
}

// An arc of the circle around `centre`, in Qt's degrees (0 at three
// o'clock, counter-clockwise on screen).
QPainterPath arcOf(QPointF centre, double radius, double start, double sweep)
{
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path;
    path.arcMoveTo(box, start);
    path.arcTo(box, start, sweep);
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
    if (name == QLatin1String("music.note"))
        return noteShape();
    if (name == QLatin1String("music.note.list")) {
        QPainterPath lines = stroked(line({{-0.46, -0.34}, {0.02, -0.34}}), 0.07)
                                 .united(stroked(line({{-0.46, -0.12}, {0.02, -0.12}}), 0.07))
                                 .united(stroked(line({{-0.46, 0.10}, {-0.12, 0.10}}), 0.07));
        return lines.united(QTransform().translate(0.28, 0.06).scale(0.78, 0.78).map(noteShape()));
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
    if (name == QLatin1String("gear")) {
        QPainterPath teeth;
        for (int i = 0; i < 8; ++i)
            teeth.addPolygon(QTransform().rotate(i * 45).map(QPolygonF(QRectF(-0.07, -0.46, 0.14, 0.16))));
        return stroked(ellipse({0, 0}, 0.26, 0.26), 0.12)
            .united(teeth)
            .united(stroked(ellipse({0, 0}, 0.08, 0.08), 0.08));
    }
    if (name == QLatin1String("list.bullet")) {
        QPainterPath path;
        for (double y : {-0.30, 0.0, 0.30}) {
            path.addEllipse(QPointF(-0.36, y), 0.07, 0.07);
            path.addRoundedRect(QRectF(-0.18, y - 0.04, 0.62, 0.08), 0.04, 0.04);
        }
        return path;
    }
    if (name == QLatin1String("power")) {
        QPainterPath arc;
        arc.arcMoveTo(QRectF(-0.36, -0.32, 0.72, 0.72), 60);
        arc.arcTo(QRectF(-0.36, -0.32, 0.72, 0.72), 60, -300);
        return stroked(arc, 0.1).united(stroked(line({{0, -0.46}, {0, -0.02}}), 0.1));
    }
    if (name == QLatin1String("heart.fill"))
        return heartShape();
    if (name == QLatin1String("heart"))
        return stroked(heartShape(), 0.09);
    if (name == QLatin1String("hand.thumbsdown.fill"))
        return QTransform().scale(1, -1).map(thumbShape());
    if (name == QLatin1String("hand.thumbsdown"))
        return stroked(QTransform().scale(1, -1).map(thumbShape()), 0.08);
    if (name == QLatin1String("link")) {
        QPainterPath a;
        a.addRoundedRect(QRectF(-0.46, -0.12, 0.52, 0.24), 0.12, 0.12);
        QPainterPath b;
        b.addRoundedRect(QRectF(-0.06, -0.12, 0.52, 0.24), 0.12, 0.12);
        return QTransform().rotate(-45).map(stroked(a, 0.08).united(stroked(b, 0.08)));
    }
    if (name == QLatin1String("trash")) {
        QPainterPath can = line({{-0.28, -0.24}, {-0.22, 0.44}, {0.22, 0.44}, {0.28, -0.24}});
        return stroked(can, 0.08)
            .united(stroked(line({{-0.40, -0.30}, {0.40, -0.30}}), 0.08))
            .united(stroked(line({{-0.10, -0.30}, {-0.08, -0.42}, {0.08, -0.42}, {0.10, -0.30}}), 0.07));
    }
    if (name == QLatin1String("bolt"))
        return stroked(
            polygon({{0.10, -0.46}, {-0.26, 0.06}, {-0.02, 0.06}, {-0.10, 0.46}, {0.26, -0.06}, {0.02, -0.06}}), 0.07);
    if (name == QLatin1String("moon.zzz")) {
        QPainterPath moon = ellipse({-0.08, 0.08}, 0.34, 0.34).subtracted(ellipse({0.10, -0.06}, 0.28, 0.28));
        return moon.united(stroked(line({{0.14, -0.44}, {0.34, -0.44}, {0.14, -0.24}, {0.34, -0.24}}), 0.06));
    }
    if (name == QLatin1String("chart.bar"))
        return stroked(barsShape(), 0.07);
    if (name == QLatin1String("chart.bar.fill"))
        return barsShape();
    if (name == QLatin1String("chart.line.uptrend.xyaxis"))
        return stroked(line({{-0.42, -0.42}, {-0.42, 0.42}, {0.44, 0.42}}), 0.07)
            .united(stroked(line({{-0.30, 0.20}, {-0.08, -0.02}, {0.08, 0.10}, {0.38, -0.26}}), 0.08));
    if (name == QLatin1String("clock.arrow.circlepath")) {
        QPainterPath arc;
        arc.arcMoveTo(QRectF(-0.42, -0.42, 0.84, 0.84), 160);
        arc.arcTo(QRectF(-0.42, -0.42, 0.84, 0.84), 160, -320);
        return stroked(arc, 0.07)
            .united(polygon({{-0.50, -0.02}, {-0.32, -0.02}, {-0.41, 0.14}}))
            .united(stroked(line({{0, -0.22}, {0, 0.02}, {0.16, 0.12}}), 0.07));
    }
    if (name == QLatin1String("circle"))
        return stroked(ellipse({0, 0}, 0.42, 0.42), 0.07);
    if (name == QLatin1String("checkmark.circle.fill"))
        return ellipse({0, 0}, 0.46, 0.46)
            .subtracted(stroked(line({{-0.20, 0.01}, {-0.06, 0.15}, {0.21, -0.15}}), 0.09));
    if (name == QLatin1String("exclamationmark.circle")) {
        QPainterPath stem;
        stem.addRoundedRect(QRectF(-0.045, -0.24, 0.09, 0.30), 0.04, 0.04);
        return stroked(ellipse({0, 0}, 0.44, 0.44), 0.07).united(ellipse({0, 0.19}, 0.055, 0.055)).united(stem);
    }
    if (name == QLatin1String("xmark.circle"))
        return stroked(ellipse({0, 0}, 0.42, 0.42), 0.07)
            .united(stroked(line({{-0.16, -0.16}, {0.16, 0.16}}), 0.08))
            .united(stroked(line({{0.16, -0.16}, {-0.16, 0.16}}), 0.08));
    if (name == QLatin1String("xmark.circle.fill"))
        // A fine polygon: the outline union would flatten a curve to a few sides.
        return roundDisc(0.42)
            .subtracted(stroked(line({{-0.16, -0.16}, {0.16, 0.16}}), 0.09))
            .subtracted(stroked(line({{0.16, -0.16}, {-0.16, 0.16}}), 0.09));
    if (name == QLatin1String("rectangle.on.rectangle")) {
        QPainterPath back;
        back.addRoundedRect(QRectF(-0.26, -0.40, 0.66, 0.50), 0.08, 0.08);
        QPainterPath front;
        front.addRoundedRect(QRectF(-0.42, -0.14, 0.66, 0.50), 0.08, 0.08);
        return stroked(back, 0.07).united(stroked(front, 0.07));
    }
    if (name == QLatin1String("arrow.up.right.square")) {
        QPainterPath box;
        box.addRoundedRect(QRectF(-0.42, -0.42, 0.84, 0.84), 0.14, 0.14);
        return stroked(box, 0.07)
            .united(stroked(line({{-0.14, 0.16}, {0.16, -0.14}}), 0.08))
            .united(stroked(line({{-0.06, -0.14}, {0.16, -0.14}, {0.16, 0.08}}), 0.08));
    }
    if (name == QLatin1String("dot.radiowaves.left.and.right")) {
        QPainterPath waves = ellipse({0, 0}, 0.08, 0.08);
        for (double r : {0.22, 0.38}) {
            for (double start : {-45.0, 135.0}) {
                QPainterPath arc;
                arc.arcMoveTo(QRectF(-r, -r, 2 * r, 2 * r), start);
                arc.arcTo(QRectF(-r, -r, 2 * r, 2 * r), start, 90);
                waves = waves.united(stroked(arc, 0.07));
            }
        }
        return waves;
    }
    if (name == QLatin1String("rectangle.expand.vertical")) {
        QPainterPath box;
        box.addRoundedRect(QRectF(-0.40, -0.20, 0.80, 0.40), 0.08, 0.08);
        return stroked(box, 0.07)
            .united(polygon({{-0.12, -0.32}, {0.12, -0.32}, {0, -0.46}}))
            .united(polygon({{-0.12, 0.32}, {0.12, 0.32}, {0, 0.46}}));
    }
    if (name == QLatin1String("speaker.wave.2")) {
        QPainterPath speaker =
            polygon({{-0.46, -0.13}, {-0.32, -0.13}, {-0.12, -0.32}, {-0.12, 0.32}, {-0.32, 0.13}, {-0.46, 0.13}});
        return stroked(speaker, 0.07)
            .united(stroked(arcOf({-0.10, 0}, 0.20, -45, 90), 0.07))
            .united(stroked(arcOf({-0.10, 0}, 0.38, -48, 96), 0.07));
    }
    if (name == QLatin1String("slider.horizontal.3")) {
        // Three rails, each with a ring for its knob.
        QPainterPath path;
        const struct {
            double y;
            double knob;
        } rails[] = {{-0.30, 0.14}, {0.0, -0.18}, {0.30, 0.06}};
        constexpr double kRing = 0.09;
        for (const auto& rail : rails) {
            path = path.united(stroked(line({{-0.44, rail.y}, {rail.knob - kRing, rail.y}}), 0.06))
                       .united(stroked(line({{rail.knob + kRing, rail.y}, {0.44, rail.y}}), 0.06))
                       .united(stroked(ellipse({rail.knob, rail.y}, kRing, kRing), 0.06));
        }
        return path;
    }
    if (name == QLatin1String("command")) {
        // The looped square: each side runs on into a three-quarter loop.
        constexpr double kSide = 0.14;
        constexpr double kLoop = 0.13;
        constexpr double kCorner = kSide + kLoop;
        QPainterPath path = stroked(line({{-kSide, -kCorner}, {-kSide, kCorner}}), 0.07)
                                .united(stroked(line({{kSide, -kCorner}, {kSide, kCorner}}), 0.07))
                                .united(stroked(line({{-kCorner, -kSide}, {kCorner, -kSide}}), 0.07))
                                .united(stroked(line({{-kCorner, kSide}, {kCorner, kSide}}), 0.07));
        path = path.united(stroked(arcOf({-kCorner, -kCorner}, kLoop, 0, 270), 0.07))
                   .united(stroked(arcOf({kCorner, -kCorner}, kLoop, 270, 270), 0.07))
                   .united(stroked(arcOf({-kCorner, kCorner}, kLoop, 90, 270), 0.07))
                   .united(stroked(arcOf({kCorner, kCorner}, kLoop, 180, 270), 0.07));
        return path;
    }
    if (name == QLatin1String("arrow.up.right"))
        return stroked(line({{-0.30, 0.30}, {0.30, -0.30}}), 0.09)
            .united(stroked(line({{-0.12, -0.30}, {0.30, -0.30}, {0.30, 0.12}}), 0.09));
    if (name == QLatin1String("envelope")) {
        QPainterPath body;
        body.addRoundedRect(QRectF(-0.44, -0.30, 0.88, 0.60), 0.07, 0.07);
        return stroked(body, 0.07).united(stroked(line({{-0.40, -0.25}, {0, 0.06}, {0.40, -0.25}}), 0.07));
    }
    if (name == QLatin1String("quote.bubble")) {
        // A speech bubble with its tail at the bottom left, two quote marks inside.
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(-0.44, -0.36, 0.88, 0.62), 0.24, 0.24);
        bubble = bubble.united(polygon({{-0.30, 0.18}, {-0.34, 0.42}, {-0.08, 0.22}}));
        QPainterPath marks;
        for (double x : {-0.14, 0.10}) {
            marks.addEllipse(QPointF(x, -0.06), 0.065, 0.065);
            marks = marks.united(polygon({{x - 0.01, -0.02}, {x + 0.06, -0.05}, {x - 0.04, 0.10}}));
        }
        return stroked(bubble, 0.07).united(marks);
    }
    if (name == QLatin1String("bolt.slash.fill")) {
        QPainterPath bolt =
            polygon({{0.10, -0.46}, {-0.26, 0.06}, {-0.02, 0.06}, {-0.10, 0.46}, {0.26, -0.06}, {0.02, -0.06}});
        // The slash cuts a gap through the bolt and lies across it.
        QPainterPath gap;
        gap.addRect(QRectF(-0.05, -0.62, 0.10, 1.24));
        const QTransform tilt = QTransform().rotate(-45);
        bolt = bolt.subtracted(tilt.map(gap));
        QPainterPath slash;
        slash.addRoundedRect(QRectF(-0.025, -0.50, 0.05, 1.0), 0.025, 0.025);
        return bolt.united(tilt.map(slash));
    }
    if (name == QLatin1String("person"))
        return stroked(personShape(), 0.07);
    if (name == QLatin1String("person.crop.circle")) {
        QPainterPath ring = stroked(ellipse({0, 0}, 0.44, 0.44), 0.07);
        QPainterPath body;
        body.moveTo(-0.28, 0.33);
        body.cubicTo(-0.22, 0.12, -0.10, 0.08, 0, 0.08);
        body.cubicTo(0.10, 0.08, 0.22, 0.12, 0.28, 0.33);
        return ring.united(ellipse({0, -0.10}, 0.14, 0.14)).united(stroked(body, 0.07));
    }
    if (name == QLatin1String("info.circle")) {
        QPainterPath stem;
        stem.addRoundedRect(QRectF(-0.045, -0.06, 0.09, 0.30), 0.04, 0.04);
        return stroked(ellipse({0, 0}, 0.44, 0.44), 0.07).united(ellipse({0, -0.19}, 0.055, 0.055)).united(stem);
    }
    if (name == QLatin1String("photo")) {
        QPainterPath frame;
        frame.addRoundedRect(QRectF(-0.46, -0.34, 0.92, 0.68), 0.10, 0.10);
        QPainterPath hills = polygon({{-0.34, 0.24}, {-0.10, -0.04}, {0.04, 0.10}, {0.16, -0.02}, {0.34, 0.24}});
        return stroked(frame, 0.07).united(hills).united(ellipse({0.18, -0.16}, 0.07, 0.07));
    }
    if (name == QLatin1String("text.alignleft")) {
        QPainterPath path;
        const double widths[] = {0.84, 0.56, 0.84, 0.46};
        for (int i = 0; i < 4; ++i)
            path = path.united(stroked(line({{-0.42, -0.30 + i * 0.20}, {-0.42 + widths[i], -0.30 + i * 0.20}}), 0.07));
        return path;
    }
    if (name == QLatin1String("circle.lefthalf.filled")) {
        QPainterPath half;
        half.moveTo(0, -0.42);
        half.arcTo(QRectF(-0.42, -0.42, 0.84, 0.84), 90, 180);
        half.closeSubpath();
        return stroked(ellipse({0, 0}, 0.42, 0.42), 0.07).united(half);
    }
    if (name == QLatin1String("square.stack.3d.up")) {
        // Three stacked layers seen from above, the top one whole.
        const auto layer = [](double y) { return polygon({{0, y - 0.20}, {0.42, y}, {0, y + 0.20}, {-0.42, y}}); };
        QPainterPath path = stroked(layer(-0.18), 0.07);
        for (double y : {0.04, 0.22}) {
            path = path.united(stroked(line({{-0.42, y}, {0, y + 0.20}, {0.42, y}}), 0.07));
        }
        return path;
    }
    if (name == QLatin1String("ruler")) {
        QPainterPath body;
        body.addRoundedRect(QRectF(-0.46, -0.18, 0.92, 0.36), 0.06, 0.06);
        QPainterPath ruler = stroked(body, 0.07);
        for (int i = 0; i < 7; ++i) {
            const double x = -0.30 + i * 0.10;
            ruler = ruler.united(stroked(line({{x, -0.18}, {x, i % 2 ? -0.06 : 0.02}}), 0.05));
        }
        return ruler;
    }
    if (name == QLatin1String("play.circle"))
        return stroked(ellipse({0, 0}, 0.44, 0.44), 0.07).united(polygon({{-0.10, -0.18}, {0.20, 0.0}, {-0.10, 0.18}}));
    if (name == QLatin1String("quote.bubble")) {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(-0.46, -0.38, 0.92, 0.62), 0.18, 0.18);
        bubble = bubble.united(polygon({{-0.26, 0.18}, {-0.04, 0.18}, {-0.30, 0.42}}));
        QPainterPath quotes;
        for (double x : {-0.14, 0.10}) {
            quotes = quotes.united(ellipse({x, -0.10}, 0.07, 0.07));
            quotes = quotes.united(polygon({{x - 0.01, -0.12}, {x + 0.07, -0.10}, {x - 0.04, 0.06}}));
        }
        return stroked(bubble, 0.07).united(quotes);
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
