#include "panels/OrvellaMenuView.h"

#include "design/Painting.h"
#include "design/SystemSymbol.h"
#include "design/ThemeManager.h"
#include "design/Typography.h"
#include "library/RecentlyPlayedManager.h"
#include "nowplaying/AudioSourceManager.h"
#include "online/SpotifyAuthManager.h"
#include "panels/MenuStyleManager.h"
#include "panels/OrvellaGlassBackdrop.h"

#include <QFontMetricsF>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using Painting::black;
using Painting::white;

constexpr double kCornerRadius = 14;
constexpr double kRowWidth = OrvellaMenuView::kWidth - 2 * OrvellaMenuView::kPadding;
constexpr double kChildIndent = 12;
constexpr double kIconCell = 16;

double lineHeight(int pixelSize, QFont::Weight weight)
{
    return QFontMetricsF(Typography::systemFont(pixelSize, weight, QFont())).height();
}

bool hasText(const std::optional<QString>& text) { return text && !text->isEmpty(); }

double rowHeight(const OrvellaMenuItem& item)
{
    return std::visit(
        [](const auto& k) -> double {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, OrvellaMenuItem::Header>) {
                double text = lineHeight(13, QFont::DemiBold);
                if (hasText(k.subtitle))
                    text += 1 + lineHeight(11, QFont::Medium);
                return 4 + text + 6;
            } else if constexpr (std::is_same_v<K, OrvellaMenuItem::Info>) {
                return 4 + lineHeight(11, QFont::Medium) + 4;
            } else if constexpr (std::is_same_v<K, OrvellaMenuItem::Separator>) {
                return 4 + 0.5 + 4;
            } else {
                return 7 + std::max(kIconCell, lineHeight(13, QFont::Normal)) + 7;
            }
        },
        item.kind);
}

bool isInteractive(const OrvellaMenuItem& item)
{
    return std::holds_alternative<OrvellaMenuItem::Action>(item.kind)
        || std::holds_alternative<OrvellaMenuItem::Toggle>(item.kind)
        || std::holds_alternative<OrvellaMenuItem::Submenu>(item.kind);
}

void drawLine(QPainter& painter, const QString& text, const QFont& font, const QColor& color, const QRectF& rect)
{
    painter.setFont(font);
    painter.setPen(color);
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width());
    // Plain text only: track data never goes through rich text.
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

} // namespace

OrvellaMenuView::OrvellaMenuView(ItemsProvider itemsProvider, std::function<void()> dismiss,
                                 std::function<void(QSizeF)> onSizeChange, QWidget* parent)
    : QWidget(parent)
    , itemsProvider_(std::move(itemsProvider))
    , dismiss_(std::move(dismiss))
    , onSizeChange_(std::move(onSizeChange))
{
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    // The rows shown depend on these; any change of them rebuilds the menu.
    observe(ThemeManager::shared());
    observe(AudioSourceManager::shared());
    observe(MenuStyleManager::shared());
    observe(SpotifyAuthManager::shared());
    observe(RecentlyPlayedManager::shared());
    refresh();
}

void OrvellaMenuView::observe(QObject& object)
{
    const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("observedChanged()"));
    const QMetaObject* meta = object.metaObject();
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal)
            connect(&object, method, this, slot);
    }
}

void OrvellaMenuView::observedChanged() { refresh(); }

QSize OrvellaMenuView::sizeHint() const
{
    return QSize(int(std::ceil(measured_.width())), int(std::ceil(measured_.height())));
}

void OrvellaMenuView::layoutList(const std::vector<OrvellaMenuItem>& items, const QString& parentKey, int depth,
                                 double indent, double& y, std::vector<Row>& out) const
{
    for (size_t i = 0; i < items.size(); ++i) {
        const OrvellaMenuItem& item = items[i];
        const QString key = parentKey.isEmpty() ? QString::number(i) : parentKey + u'/' + QString::number(i);
        if (i > 0)
            y += kRowSpacing;
        const double height = rowHeight(item);
        out.push_back(
            Row{key, depth, QRectF(kPadding + indent, y, kRowWidth - indent, height), item, isInteractive(item)});
        y += height;
        const auto* submenu = std::get_if<OrvellaMenuItem::Submenu>(&item.kind);
        if (submenu && expandedKey_ == key && !submenu->children.empty()) {
            y += kRowSpacing;
            layoutList(submenu->children, key, depth + 1, indent + kChildIndent, y, out);
        }
    }
}

std::vector<OrvellaMenuView::Row> OrvellaMenuView::layoutRows(const std::vector<OrvellaMenuItem>& items) const
{
    std::vector<Row> rows;
    double y = kPadding;
    layoutList(items, QString(), 0, 0, y, rows);
    return rows;
}

void OrvellaMenuView::apply(std::vector<Row> rows)
{
    rows_ = std::move(rows);
    const double contentBottom = rows_.empty() ? kPadding : rows_.back().rect.bottom();
    double bottom = contentBottom;
    for (const Row& row : rows_)
        bottom = std::max(bottom, row.rect.bottom());
    measured_ = QSizeF(kWidth, bottom + kPadding);
}

void OrvellaMenuView::refresh()
{
    apply(layoutRows(itemsProvider_ ? itemsProvider_() : std::vector<OrvellaMenuItem>()));
    const QSize pixels = sizeHint();
    if (size() != pixels)
        resize(pixels);
    update();
    reportSize();
}

void OrvellaMenuView::reportSize()
{
    const QSizeF size = measured_;
    if (!reported_) {
        reported_ = true;
        lastReported_ = size;
        if (onSizeChange_)
            onSizeChange_(size);
        return;
    }
    if (size == lastReported_)
        return;
    lastReported_ = size;
    if (size.width() > 0 && size.height() > 0 && onSizeChange_)
        onSizeChange_(size);
}

std::optional<QRectF> OrvellaMenuView::rowRect(const QString& key) const
{
    for (const Row& row : rows_)
        if (row.key == key)
            return row.rect;
    return std::nullopt;
}

const OrvellaMenuView::Row* OrvellaMenuView::interactiveRowAt(QPointF point) const
{
    for (const Row& row : rows_)
        if (row.interactive && row.rect.contains(point))
            return &row;
    return nullptr;
}

void OrvellaMenuView::setHovered(const Row* row)
{
    const std::optional<QString> key = row ? std::optional<QString>(row->key) : std::nullopt;
    if (key == hoveredKey_)
        return;
    // Leaving clears only a key that is still ours; entering always wins.
    hoveredKey_ = key;
    refresh();
}

void OrvellaMenuView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Row* row = interactiveRowAt(event->position());
    if (!row)
        return;
    pressOrigin_ = event->position();
    pressKey_ = row->key;
    if (pressedKey_ != row->key) {
        pressedKey_ = row->key;
        refresh();
    }
}

void OrvellaMenuView::mouseMoveEvent(QMouseEvent* event)
{
    if (pressKey_ && pressedKey_ != pressKey_) {
        pressedKey_ = pressKey_;
        refresh();
    }
    setHovered(interactiveRowAt(event->position()));
}

void OrvellaMenuView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressKey_)
        return;
    const QString key = *std::exchange(pressKey_, std::nullopt);
    const QPointF origin = *std::exchange(pressOrigin_, std::nullopt);
    pressedKey_.reset();
    const QPointF travel = event->position() - origin;
    const bool isTap = std::abs(travel.x()) < kTapSlopX && std::abs(travel.y()) < kTapSlopY;
    // The pressed place in the rows as they are now, which a published
    // change may have rebuilt since the press.
    std::optional<Row> tapped;
    if (isTap)
        for (const Row& row : rows_)
            if (row.key == key && row.interactive)
                tapped = row;
    if (tapped)
        tap(*tapped); // ends with the one rebuild for the press and the tap
    else
        refresh();
}
void OrvellaMenuView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHovered(nullptr);
}

void OrvellaMenuView::tap(const Row& row)
{
    QPointer<OrvellaMenuView> self(this);
    if (std::holds_alternative<OrvellaMenuItem::Submenu>(row.item.kind)) {
        if (expandedKey_ == row.key)
            expandedKey_.reset();
        else
            expandedKey_ = row.key;
        refresh();
    } else if (const auto* toggle = std::get_if<OrvellaMenuItem::Toggle>(&row.item.kind)) {
        if (toggle->handler)
            toggle->handler();
        // The row shows its new state even when no observed owner announced it.
        if (self)
            refresh();
    } else if (const auto* action = std::get_if<OrvellaMenuItem::Action>(&row.item.kind)) {
        refresh();
        // The handler may take the menu down with it.
        const std::function<void()> dismiss = dismiss_;
        if (action->handler)
            action->handler();
        if (dismiss)
            dismiss();
    }
}

void OrvellaMenuView::paintEvent(QPaintEvent*)
{
    // Painted as built: the rows come from the provider only when the view's
    // state changes, never per frame.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintBackground(painter);
    for (const Row& row : rows_)
        paintRow(painter, row);
}

void OrvellaMenuView::paintBackground(QPainter& painter) const
{
    const QRectF frame(QPointF(0, 0), measured_);
    const QPainterPath shape = Painting::continuousRoundedRect(frame, kCornerRadius);
    painter.save();
    painter.setClipPath(shape);
    OrvellaGlassBackdrop().paint(painter, frame);
    painter.fillRect(frame, black(0.18));
    const QRectF sheen(frame.left(), frame.top(), frame.width(), std::min(26.0, frame.height()));
    painter.fillRect(sheen,
                     Painting::verticalGradient(QRectF(frame.left(), frame.top(), frame.width(), 26),
                                                {{0, white(0.18)}, {0.5, white(0.04)}, {1, white(0)}}));
    const QRectF shadeBand(frame.left(), frame.bottom() - 14, frame.width(), 14);
    painter.fillRect(shadeBand.intersected(frame),
                     Painting::verticalGradient(shadeBand, {{0, black(0)}, {1, black(0.1)}}));
    painter.restore();
    Painting::strokeInnerBorder(
        painter, [](const QRectF& r) { return Painting::continuousRoundedRect(r, kCornerRadius); }, frame, 0.5,
        Painting::verticalGradient(frame, {{0, white(0.3)}, {0.5, white(0.1)}, {1, white(0.05)}}));
}

void OrvellaMenuView::paintRow(QPainter& painter, const Row& row) const
{
    const QRectF rect = row.rect;
    if (const auto* header = std::get_if<OrvellaMenuItem::Header>(&row.item.kind)) {
        const QRectF inner = rect.adjusted(10, 4, -10, -6);
        const double titleHeight = lineHeight(13, QFont::DemiBold);
        const QPainterPath note = SystemSymbol::path(QStringLiteral("music.note"), 11, QFont::DemiBold);
        const double noteWidth = note.boundingRect().width();
        SystemSymbol::draw(painter, QStringLiteral("music.note"),
                           QPointF(inner.left() + noteWidth / 2, inner.center().y()), 11, QFont::DemiBold, white(0.55));
        const double textLeft = inner.left() + noteWidth + 6;
        const double textWidth = inner.right() - textLeft;
        drawLine(painter, header->title, Typography::systemFont(13, QFont::DemiBold, QFont()), white(0.95),
                 QRectF(textLeft, inner.top(), textWidth, titleHeight));
        if (hasText(header->subtitle))
            drawLine(painter, *header->subtitle, Typography::systemFont(11, QFont::Medium, QFont()), white(0.55),
                     QRectF(textLeft, inner.top() + titleHeight + 1, textWidth, lineHeight(11, QFont::Medium)));
        return;
    }
    if (const auto* info = std::get_if<OrvellaMenuItem::Info>(&row.item.kind)) {
        drawLine(painter, info->title, Typography::systemFont(11, QFont::Medium, QFont()), white(0.45),
                 rect.adjusted(12, 4, -12, -4));
        return;
    }
    if (std::holds_alternative<OrvellaMenuItem::Separator>(row.item.kind)) {
        painter.fillRect(QRectF(rect.left() + 8, rect.top() + 4, rect.width() - 16, 0.5), white(0.08));
        return;
    }

    const bool hovered = hoveredKey_ == row.key;
    const bool pressed = pressedKey_ == row.key;
    if (hovered || pressed) {
        const auto shape = [](const QRectF& r) { return Painting::continuousRoundedRect(r, 7); };
        const QColor top = pressed ? white(0.28) : white(0.16);
        const QColor bottom = pressed ? white(0.16) : white(0.08);
        painter.fillPath(shape(rect), Painting::verticalGradient(rect, {{0, top}, {1, bottom}}));
        Painting::strokeInnerBorder(painter, shape, rect, 0.5, pressed ? white(0.22) : white(0.12));
    }

    const QRectF inner = rect.adjusted(10, 7, -10, -7);
    const double midY = inner.center().y();
    if (const std::optional<QString> icon = row.item.icon())
        SystemSymbol::draw(painter, *icon, QPointF(inner.left() + kIconCell / 2, midY), 12, QFont::Medium,
                           hovered ? white(0.95) : white(0.7));

    double trailing = 0;
    std::optional<QString> mark;
    double markSize = 0;
    QColor markColor;
    if (const auto* toggle = std::get_if<OrvellaMenuItem::Toggle>(&row.item.kind); toggle && toggle->isOn) {
        mark = QStringLiteral("checkmark");
        markSize = 10;
        markColor = white(0.85);
        trailing = SystemSymbol::path(*mark, markSize, QFont::Bold).boundingRect().width();
    } else if (std::holds_alternative<OrvellaMenuItem::Submenu>(row.item.kind)) {
        mark = expandedKey_ == row.key ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
        markSize = 9;
        markColor = white(0.5);
        trailing = 12;
    }
    if (mark)
        SystemSymbol::draw(painter, *mark, QPointF(inner.right() - trailing / 2, midY), markSize, QFont::Bold,
                           markColor);

    const double titleLeft = inner.left() + kIconCell + 10;
    const double titleRight = inner.right() - (mark ? trailing + 10 : 0);
    drawLine(painter, row.item.title(), Typography::systemFont(13, QFont::Normal, QFont()),
             hovered ? white(1.0) : white(0.92),
             QRectF(titleLeft, inner.top(), std::max(0.0, titleRight - titleLeft), inner.height()));
}
