#include "windows/SettingsView.h"

#include "audio/AudioBridge.h"
#include "design/AnimatedValue.h"
#include "design/OrvellaColor.h"
#include "design/OrvellaWindowBackground.h"
#include "design/Painting.h"
#include "design/SystemSymbol.h"
#include "design/ThemeManager.h"
#include "design/Typography.h"
#include "library/AnalyticsManager.h"
#include "library/LaunchAtLogin.h"
#include "online/SpotifyAuthManager.h"
#include "panels/MenuStyleManager.h"
#include "panels/MenuVisibilityManager.h"
#include "panels/WidgetManager.h"
#include "pill/PillVisibilityManager.h"
#include "windows/AboutSection.h"
#include "windows/AccountsSection.h"
#include "windows/CustomizationSection.h"
#include "windows/GeneralSection.h"
#include "windows/SettingsGroup.h"
#include "windows/SettingsPage.h"
#include "windows/WidgetSection.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr double kSelectSeconds = 0.18;

// One section in the sidebar: symbol and title on a rounded highlight that
// fades in while the section is selected.
class SidebarRow final : public QAbstractButton {
public:
    SidebarRow(SettingsView::Section section, QWidget* parent)
        : QAbstractButton(parent)
        , section_(section)
        , selection_(0, [this] { update(); })
    {
        setObjectName(QStringLiteral("sidebar.") + SettingsView::rawValue(section));
        setText(SettingsView::title(section));
        setAccessibleName(text());
        setCheckable(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    SettingsView::Section section() const { return section_; }
    double selection() const { return selection_.value(); }

    void setSelected(bool selected, bool animated)
    {
        setChecked(selected);
        if (animated)
            selection_.moveTo(selected ? 1 : 0, EaseCurve::easeOut(kSelectSeconds));
        else
            selection_.set(selected ? 1 : 0);
        update();
    }

    QSize sizeHint() const override
    {
        const double height = 7 + std::max(QFontMetricsF(titleFont(true)).height(), 16.0) + 7;
        return {SettingsView::kSidebarWidth - 16, int(std::ceil(height))};
    }

protected:
    // Selection comes from the view.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QRectF box(rect());
        const double t = selection_.value();
        QColor fill = OrvellaColor::surface();
        fill.setAlphaF(float(fill.alphaF() * t));
        painter.fillPath(Painting::continuousRoundedRect(box, 7), fill);
        const QColor ink = mixColors(OrvellaColor::textSecondary(), OrvellaColor::textPrimary(), t);
        SystemSymbol::draw(painter, SettingsView::icon(section_), QPointF(12 + 8, box.center().y()), 12,
                           QFont::DemiBold, ink);
        const QFont font = titleFont(isChecked());
        painter.setFont(font);
        painter.setPen(ink);
        const double left = 12 + 16 + 9;
        painter.drawText(QRectF(left, 0, box.width() - left - 12, box.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }

private:
    static QFont titleFont(bool selected)
    {
        return Typography::systemFont(13, selected ? QFont::DemiBold : QFont::Normal);
    }

    SettingsView::Section section_;
    AnimatedValue selection_;
};

// The hairline between sidebar and page.
class Divider final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRectF(0, 0, 0.5, height()), Painting::white(0.08));
    }
};

} // namespace

QList<SettingsView::Section> SettingsView::allSections()
{
    return {Section::customization, Section::widget, Section::general, Section::accounts, Section::about};
}

QString SettingsView::rawValue(Section section)
{
    switch (section) {
    case Section::customization:
        return QStringLiteral("customization");
    case Section::widget:
        return QStringLiteral("widget");
    case Section::general:
        return QStringLiteral("general");
    case Section::accounts:
        return QStringLiteral("accounts");
    case Section::about:
        return QStringLiteral("about");
    }
    return {};
}

std::optional<SettingsView::Section> SettingsView::fromRawValue(const QString& raw)
{
    for (Section section : allSections())
        if (rawValue(section) == raw)
            return section;
    return std::nullopt;
}

QString SettingsView::title(Section section)
{
    switch (section) {
    case Section::customization:
        return QStringLiteral("Customization");
    case Section::widget:
        return QStringLiteral("Widget");
    case Section::general:
        return QStringLiteral("General");
    case Section::accounts:
        return QStringLiteral("Accounts");
    case Section::about:
        return QStringLiteral("About");
    }
    return {};
}

QString SettingsView::icon(Section section)
{
    QString icon;
    switch (section) {
    case Section::customization:
        icon = QStringLiteral("slider.horizontal.3");
        break;
    case Section::widget:
        icon = QStringLiteral("rectangle.on.rectangle");
        break;
    case Section::general:
        icon = QStringLiteral("gear");
        break;
    case Section::accounts:
        icon = QStringLiteral("person.crop.circle");
        break;
    case Section::about:
        icon = QStringLiteral("info.circle");
        break;
    }
    return icon;
}

SettingsView::SettingsView(InfoSource info, QWidget* parent)
    : QWidget(parent)
    , info_(std::move(info))
{
    setObjectName(QStringLiteral("settingsView"));
    setFixedSize(kWidth, kHeight);
    // The standard controls inside (the push button, the scroll bar) in the dark look.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, OrvellaColor::nsWindowBase());
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(30, 30, 30));
    palette.setColor(QPalette::Button, QColor(58, 58, 58));
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(10, 132, 255));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, Painting::white(0.3));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Painting::white(0.3));
    setPalette(palette);

    auto* background = new OrvellaWindowBackground(this);
    background->setGeometry(rect());
    background->lower();

    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);

    auto* sidebar = new QWidget(this);
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setFixedWidth(kSidebarWidth);
    auto* rows = new QVBoxLayout(sidebar);
    rows->setContentsMargins(8, 0, 8, 0);
    rows->setSpacing(4);
    QLabel* caption = SettingsGroup::textLabel(QStringLiteral("Settings"), Typography::systemFont(18, QFont::DemiBold),
                                               OrvellaColor::textPrimary(), sidebar);
    caption->setObjectName(QStringLiteral("sidebarCaption"));
    // 14 in from the column's edge, of which the row inset gives 8; no
    // spacing stands next to the spacers, so the one below the caption is its
    // own 12 plus the rows' 4.
    caption->setIndent(14 - 8);
    rows->addSpacing(18);
    rows->addWidget(caption);
    rows->addSpacing(12 + rows->spacing());
    for (Section section : allSections()) {
        auto* row = new SidebarRow(section, sidebar);
        connect(row, &QAbstractButton::clicked, this, [this, section] { setSection(section); });
        rows->addWidget(row);
        rows_.append(row);
    }
    rows->addStretch(1);
    columns->addWidget(sidebar);

    auto* divider = new Divider(this);
    divider->setFixedWidth(1);
    columns->addWidget(divider);

    pageArea_ = new QScrollArea(this);
    pageArea_->setObjectName(QStringLiteral("settingsPageArea"));
    pageArea_->setFrameShape(QFrame::NoFrame);
    pageArea_->setWidgetResizable(true);
    pageArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pageArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pageArea_->setStyleSheet(QStringLiteral(
        "QScrollArea#settingsPageArea, QScrollArea#settingsPageArea > QWidget#qt_scrollarea_viewport"
        " { background: transparent; }"
        "QScrollArea#settingsPageArea QScrollBar:vertical { background: transparent; border: none; width: 8px; }"
        "QScrollArea#settingsPageArea QScrollBar::handle:vertical { background: rgba(255,255,255,0.22);"
        " border-radius: 3px; min-height: 24px; margin: 1px; }"
        "QScrollArea#settingsPageArea QScrollBar::add-line, QScrollArea#settingsPageArea QScrollBar::sub-line"
        " { height: 0; }"
        "QScrollArea#settingsPageArea QScrollBar::add-page, QScrollArea#settingsPageArea QScrollBar::sub-page"
        " { background: none; }"));
    pageArea_->viewport()->setAutoFillBackground(false);
    columns->addWidget(pageArea_, 1);

    showPage(buildPage(section_));
    updateRows();
    for (QAbstractButton* row : std::as_const(rows_))
        static_cast<SidebarRow*>(row)->setSelected(row->isChecked(), false);
}

QAbstractButton* SettingsView::sidebarRow(Section section) const
{
    for (QAbstractButton* row : rows_)
        if (static_cast<SidebarRow*>(row)->section() == section)
            return row;
    return nullptr;
}

void SettingsView::setSection(Section section)
{
    if (section == section_)
        return;
    section_ = section;
    // The page left behind goes with its view state.
    showPage(buildPage(section_));
    updateRows();
    Q_EMIT sectionChanged(section_);
}

void SettingsView::updateRows()
{
    for (QAbstractButton* row : std::as_const(rows_)) {
        auto* sidebarRow = static_cast<SidebarRow*>(row);
        sidebarRow->setSelected(sidebarRow->section() == section_, true);
    }
}

void SettingsView::showPage(QWidget* page)
{
    page_ = page;
    // Replaces (and deletes) the page left behind.
    pageArea_->setWidget(page_);
    // The scroll area paints its page opaque; it lies over the window background.
    page_->setAutoFillBackground(false);
}

QWidget* SettingsView::buildPage(Section section)
{
    QWidget* page = nullptr;
    switch (section) {
    case Section::customization:
        page = new CustomizationSection(PillVisibilityManager::shared(), MenuVisibilityManager::shared(),
                                        ThemeManager::shared(), MenuStyleManager::shared());
        break;
    case Section::widget:
        page = new WidgetSection(WidgetManager::shared());
        break;
    case Section::about:
        aboutVersion_ = ApplicationVersion::from(info_ ? info_() : QVariantMap());
        page = new AboutSection(aboutVersion_);
        break;
    case Section::accounts:
        page = new AccountsSection(SpotifyAuthManager::shared());
        break;
    case Section::general:
        page = new GeneralSection(AudioBridge::shared(), LaunchAtLogin::isEnabled(),
                                  !AnalyticsManager::shared().isOptedOut());
        break;
    }
    page->setObjectName(QStringLiteral("page.") + rawValue(section));
    return page;
}
