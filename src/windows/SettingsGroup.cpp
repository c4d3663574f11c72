#include "windows/SettingsGroup.h"

#include "design/OrvellaColor.h"
#include "design/Painting.h"
#include "design/Typography.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The card: a faint rounded surface with a hairline inside its edge.
class GroupCard final : public QWidget {
public:
    static constexpr double kRadius = 10;

    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        const auto shape = [](const QRectF& r) { return Painting::continuousRoundedRect(r, kRadius); };
        painter.fillPath(shape(box), OrvellaColor::surface());
        Painting::strokeInnerBorder(painter, shape, box, 0.5, Painting::white(0.08));
    }
};

} // namespace

QLabel* SettingsGroup::textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    QLabel* label = Typography::plainLabel(text, font, color, parent);
    // Unlike the plain label, these fade while disabled.
    QPalette palette = label->palette();
    QColor faint = color;
    faint.setAlphaF(color.alphaF() * 0.45f);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, faint);
    label->setPalette(palette);
    return label;
}

QPushButton* SettingsGroup::pushButton(const QString& text, ButtonStyle style, ControlSize size, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    const bool small = size == ControlSize::small;
    button->setFont(Typography::systemFont(small ? 11 : 13, QFont::Normal));
    button->setCursor(Qt::PointingHandCursor);
    const QString padding = small ? QStringLiteral("2px 9px") : QStringLiteral("4px 14px");
    const QString fill =
        style == ButtonStyle::prominent ? QStringLiteral("rgb(10,132,255)") : QStringLiteral("rgba(255,255,255,0.14)");
    const QString pressed =
        style == ButtonStyle::prominent ? QStringLiteral("rgb(0,110,225)") : QStringLiteral("rgba(255,255,255,0.24)");
    const QString border =
        style == ButtonStyle::prominent ? QStringLiteral("none") : QStringLiteral("0.5px solid rgba(255,255,255,0.18)");
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: %2; border-radius: %3px;"
                                         " padding: %4; } QPushButton:pressed { background: %5; }")
                              .arg(fill, border, QString::number(small ? 5 : 6), padding, pressed));
    return button;
}

SettingsGroup::SettingsGroup(std::optional<QString> title, std::optional<QString> footer, QWidget* parent)
    : QWidget(parent)
    , title_(std::move(title))
    , footer_(std::move(footer))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    if (title_) {
        QFont font = Typography::systemFont(12, QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        // Shown in capitals; the title itself keeps its case.
        titleLabel_ = textLabel(title_->toUpper(), font, OrvellaColor::textSecondary(), this);
        titleLabel_->setObjectName(QStringLiteral("groupTitle"));
        stack->addWidget(titleLabel_);
    }
    card_ = new GroupCard(this);
    card_->setObjectName(QStringLiteral("groupCard"));
    content_ = new QVBoxLayout(card_);
    content_->setContentsMargins(14, 14, 14, 14);
    content_->setSpacing(10);
    stack->addWidget(card_);
    if (footer_) {
        footerLabel_ = textLabel(*footer_, Typography::systemFont(11, QFont::Normal), OrvellaColor::textMuted(), this);
        footerLabel_->setObjectName(QStringLiteral("groupFooter"));
        footerLabel_->setWordWrap(true);
        footerLabel_->setContentsMargins(2, 0, 2, 0);
        stack->addWidget(footerLabel_);
    }
}

void SettingsGroup::addRow(QWidget* row) { content_->addWidget(row); }
