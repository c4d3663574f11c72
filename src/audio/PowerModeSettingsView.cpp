#include "audio/PowerModeSettingsView.h"

#include "audio/PowerModeManager.h"
#include "design/OrvellaWindowBackground.h"
#include "design/Painting.h"
#include "design/SpacedLabel.h"
#include "design/SwitchToggle.h"
#include "design/SystemSymbol.h"
#include "design/Typography.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor kSystemGreen(48, 209, 88);
const QColor kSystemOrange(255, 159, 10);

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

// The Low Power banner: a bolt and one line on an orange-tinted capsule.
class LowPowerBanner final : public QWidget {
public:
    static inline const QString kText = QStringLiteral("macOS Low Power Mode is on — Low Power is being enforced.");

    LowPowerBanner()
    {
        setObjectName(QStringLiteral("lowPowerBanner"));
        setAccessibleName(kText);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(textFont());
        const double width = 12 + symbolWidth() + 6 + metrics.horizontalAdvance(kText) + 12;
        const double height = 6 + std::max(metrics.height(), 10.0) + 6;
        return {int(std::ceil(width)), int(std::ceil(height))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(0, 0, width(), height());
        painter.fillPath(Painting::continuousRoundedRect(box, 6), withOpacity(kSystemOrange, 0.1));
        const QColor ink = withOpacity(kSystemOrange, 0.85);
        const double symbol = symbolWidth();
        SystemSymbol::draw(painter, QStringLiteral("bolt.slash.fill"), QPointF(12 + symbol / 2, box.center().y()), 10,
                           QFont::DemiBold, ink);
        painter.setFont(textFont());
        painter.setPen(ink);
        painter.drawText(QRectF(12 + symbol + 6, 0, box.width() - (12 + symbol + 6), box.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, kText);
    }

private:
    static QFont textFont() { return Typography::systemFont(11, QFont::Medium); }
    static double symbolWidth()
    {
        return SystemSymbol::path(QStringLiteral("bolt.slash.fill"), 10, QFont::DemiBold).boundingRect().width();
    }
};

// One mode's tab: its name (with a green dot when it is in force) over
// "active" or "preset". Checked = selected.
class ModeTab final : public QAbstractButton {
public:
    explicit ModeTab(PowerMode mode)
        : mode_(mode)
    {
        setObjectName(QStringLiteral("tab.") + PowerModes::rawValue(mode));
        setText(PowerModes::displayName(mode));
        setAccessibleName(text());
        setCheckable(true);
        setAutoExclusive(false);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFocusPolicy(Qt::TabFocus);
    }

    PowerMode mode() const { return mode_; }
    void setEffective(bool effective)
    {
        effective_ = effective;
        setAccessibleDescription(effective ? QStringLiteral("active") : QStringLiteral("preset"));
        update();
    }
    bool isEffective() const { return effective_; }

    QSize sizeHint() const override
    {
        const double height = 10 + QFontMetricsF(nameFont()).height() + 4 + QFontMetricsF(wordFont()).height() + 10;
        return {int(std::ceil(QFontMetricsF(nameFont()).horizontalAdvance(text()) + 24)), int(std::ceil(height))};
    }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    // Selection comes from the view, never from the click itself.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool selected = isChecked();
        const QRectF box(0, 0, width(), height());
        const auto shape = [](const QRectF& r) { return Painting::continuousRoundedRect(r, 8); };
        painter.fillPath(shape(box), Painting::white(selected ? 0.1 : 0.04));
        Painting::strokeInnerBorder(painter, shape, box, 0.5, Painting::white(selected ? 0.2 : 0.08));

        const QFontMetricsF nameMetrics(nameFont());
        const QFontMetricsF wordMetrics(wordFont());
        const double nameWidth = nameMetrics.horizontalAdvance(text());
        const double rowWidth = nameWidth + (effective_ ? 5 + 6 : 0);
        const double nameTop = 10;
        const double left = box.center().x() - rowWidth / 2;
        painter.setFont(nameFont());
        painter.setPen(Painting::white(selected ? 0.95 : 0.7));
        painter.drawText(QRectF(left, nameTop, nameWidth + 1, nameMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
        if (effective_) {
            const QPointF dot(left + nameWidth + 5 + 3, nameTop + nameMetrics.height() / 2);
            painter.setPen(Qt::NoPen);
            painter.setBrush(kSystemGreen);
            painter.drawEllipse(dot, 3, 3);
        }
        painter.setFont(wordFont());
        painter.setPen(Painting::white(0.5));
        painter.drawText(QRectF(0, nameTop + nameMetrics.height() + 4, box.width(), wordMetrics.height()),
                         Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, accessibleDescription());
    }

private:
    static QFont nameFont() { return Typography::systemFont(12, QFont::DemiBold); }
    static QFont wordFont() { return Typography::systemFont(9, QFont::Medium); }

    PowerMode mode_;
    bool effective_ = false;
};

// "Reset <mode> to Defaults" on a faint rounded plate.
class ResetButton final : public QAbstractButton {
public:
    ResetButton()
    {
        setObjectName(QStringLiteral("resetButton"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(labelFont());
        return {int(std::ceil(12 + metrics.horizontalAdvance(text()) + 12)), int(std::ceil(6 + metrics.height() + 6))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(0, 0, width(), height());
        const auto shape = [](const QRectF& r) { return Painting::continuousRoundedRect(r, 6); };
        painter.fillPath(shape(box), Painting::white(0.06));
        Painting::strokeInnerBorder(painter, shape, box, 0.5, Painting::white(0.1));
        painter.setFont(labelFont());
        painter.setPen(Painting::white(0.7));
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text());
    }

private:
    static QFont labelFont() { return Typography::systemFont(11, QFont::Medium); }
};

// A hairline across the column, at the given opacity of the separator colour.
QWidget* divider(double opacity)
{
    auto* line = new QWidget;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Painting::white(0.1 * opacity));
    line->setPalette(palette);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return line;
}

QWidget* padded(QWidget* child, int left, int top, int right, int bottom)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(left, top, right, bottom);
    layout->setSpacing(0);
    layout->addWidget(child);
    return box;
}

QComboBox* makePicker(const QString& name, const QList<std::int64_t>& choices, QString (*text)(std::int64_t))
{
    auto* picker = new QComboBox;
    picker->setObjectName(name);
    picker->setFixedWidth(110);
    picker->setFont(Typography::systemFont(13, QFont::Normal));
    for (std::int64_t value : choices)
        picker->addItem(text(value), QVariant::fromValue<qlonglong>(value));
    return picker;
}

void showValue(QComboBox& picker, std::int64_t value)
{
    // A stored value that is not one of the choices selects nothing.
    const QSignalBlocker quiet(picker);
    picker.setCurrentIndex(picker.findData(QVariant::fromValue<qlonglong>(value)));
}

} // namespace

PowerModeSettingsView::PowerModeSettingsView(QWidget* parent)
    : QWidget(parent)
    , manager_(&PowerModeManager::shared())
{
    setObjectName(QStringLiteral("powerModeSettings"));
    setFixedSize(kWidth, kHeight);
    // Dark look for the standard controls inside.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(20, 20, 20));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(30, 30, 30));
    palette.setColor(QPalette::AlternateBase, QColor(38, 38, 38));
    palette.setColor(QPalette::Button, QColor(52, 52, 52));
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(10, 132, 255));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, Painting::white(0.3));
    palette.setColor(QPalette::Disabled, QPalette::Text, Painting::white(0.3));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Painting::white(0.3));
    setPalette(palette);

    background_ = new OrvellaWindowBackground(this);
    background_->setGeometry(rect());
    background_->lower();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildHeader(column);
    buildModeTabs(column);
    column->addWidget(padded(divider(0.3), 24, 0, 24, 0));
    buildSettingsForm(column);
    column->addStretch(1);
    buildFooter(column);

    connect(manager_, &PowerModeManager::changed, this, [this] { render(); });
    render();
}

const QList<std::int64_t>& PowerModeSettingsView::fpsChoices()
{
    static const QList<std::int64_t> choices{0, 5, 10, 15, 20, 30, 60};
    return choices;
}

const QList<std::int64_t>& PowerModeSettingsView::driftChoices()
{
    static const QList<std::int64_t> choices{5, 10, 15, 30, 60};
    return choices;
}

QString PowerModeSettingsView::fpsChoiceText(std::int64_t fps)
{
    if (fps == 0)
        return QStringLiteral("Static");
    return QString::asprintf("%lld", static_cast<long long>(fps)) + QStringLiteral(" fps");
}

QString PowerModeSettingsView::driftChoiceText(std::int64_t seconds)
{
    return QString::asprintf("%lld", static_cast<long long>(seconds)) + QStringLiteral("s");
}

PowerModeSettings PowerModeSettingsView::effectiveBeingEdited() const
{
    if (manager_) {
        const auto settings = manager_->settings();
        const auto found = settings.constFind(PowerModes::rawValue(selectedMode_));
        if (found != settings.constEnd())
            return *found;
    }
    return PowerModeSettings::defaults(selectedMode_);
}

void PowerModeSettingsView::buildHeader(QVBoxLayout* column)
{
    auto* header = new QWidget;
    auto* stack = new QVBoxLayout(header);
    stack->setContentsMargins(0, 24, 0, 18);
    stack->setSpacing(6);
    stack->addWidget(Typography::plainLabel(QStringLiteral("Power Modes"), 20, QFont::Bold, Qt::white), 0,
                     Qt::AlignHCenter);
    auto* description = new SpacedLabel(QStringLiteral("Tune Orvella's energy use. The active mode is enforced; the "
                                                       "others let you preview and edit settings."),
                                        12, Painting::white(0.55), 2);
    description->setObjectName(QStringLiteral("description"));
    stack->addWidget(padded(description, 32, 0, 32, 0));
    auto* banner = new LowPowerBanner;
    lowPowerBanner_ = padded(banner, 0, 4, 0, 0);
    lowPowerBanner_->setObjectName(QStringLiteral("lowPowerBannerRow"));
    static_cast<QHBoxLayout*>(lowPowerBanner_->layout())->setAlignment(banner, Qt::AlignHCenter);
    stack->addWidget(lowPowerBanner_);
    column->addWidget(header);
}

void PowerModeSettingsView::buildModeTabs(QVBoxLayout* column)
{
    auto* row = new QWidget;
    auto* stack = new QHBoxLayout(row);
    stack->setContentsMargins(24, 0, 24, 18);
    stack->setSpacing(8);
    for (PowerMode mode : PowerModes::allCases()) {
        auto* tab = new ModeTab(mode);
        connect(tab, &QAbstractButton::clicked, this, [this, mode] { selectMode(mode); });
        stack->addWidget(tab, 1);
        tabs_.append(tab);
    }
    column->addWidget(row);
}

QWidget* PowerModeSettingsView::settingRow(const QString& title, const QString& subtitle, QWidget* right)
{
    auto* row = new QWidget;
    auto* stack = new QHBoxLayout(row);
    stack->setContentsMargins(24, 12, 24, 12);
    stack->setSpacing(14);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(Typography::plainLabel(title, 13, QFont::Medium, Painting::white(0.9)));
    QLabel* sub = Typography::plainLabel(subtitle, 11, QFont::Normal, Painting::white(0.45));
    sub->setWordWrap(true);
    texts->addWidget(sub);
    stack->addLayout(texts, 1);
    stack->addWidget(right, 0, Qt::AlignVCenter);
    return row;
}

void PowerModeSettingsView::buildSettingsForm(QVBoxLayout* column)
{
    summary_ = Typography::plainLabel(QString(), 11, QFont::Normal, Painting::white(0.45));
    summary_->setObjectName(QStringLiteral("summary"));
    summary_->setWordWrap(true);
    column->addWidget(padded(summary_, 24, 18, 24, 16));

    auto* toggle = new SwitchToggle;
    toggle->setObjectName(QStringLiteral("visualizerToggle"));
    toggle->setAccessibleName(QStringLiteral("Visualizer"));
    visualizerToggle_ = toggle;
    connect(toggle, &QAbstractButton::clicked, this, [this] { setVisualizerEnabled(!visualizerToggle_->isChecked()); });
    column->addWidget(settingRow(QStringLiteral("Visualizer"),
                                 QStringLiteral("Render the four bars in the menu bar widget."), toggle));
    column->addWidget(padded(divider(0.15), 24, 0, 24, 0));

    fpsPicker_ = makePicker(QStringLiteral("fpsPicker"), fpsChoices(), &PowerModeSettingsView::fpsChoiceText);
    connect(fpsPicker_, &QComboBox::activated, this,
            [this](int index) { setFps(fpsPicker_->itemData(index).toLongLong()); });
    column->addWidget(settingRow(QStringLiteral("Visualizer refresh rate"),
                                 QStringLiteral("Higher = smoother bars. Lower = less energy."), fpsPicker_));
    column->addWidget(padded(divider(0.15), 24, 0, 24, 0));

    driftPicker_ = makePicker(QStringLiteral("driftPicker"), driftChoices(), &PowerModeSettingsView::driftChoiceText);
    connect(driftPicker_, &QComboBox::activated, this,
            [this](int index) { setDrift(driftPicker_->itemData(index).toLongLong()); });
    column->addWidget(settingRow(QStringLiteral("Drift refresh interval"),
                                 QStringLiteral("How often Orvella double-checks Music/Spotify for missed updates."),
                                 driftPicker_));
}

void PowerModeSettingsView::buildFooter(QVBoxLayout* column)
{
    auto* row = new QWidget;
    auto* stack = new QHBoxLayout(row);
    stack->setContentsMargins(24, 16, 24, 16);
    auto* reset = new ResetButton;
    resetButton_ = reset;
    connect(reset, &QAbstractButton::clicked, this, [this] {
        if (manager_)
            manager_->resetToDefaults(selectedMode_);
    });
    stack->addWidget(reset);
    stack->addStretch(1);
    activeModeLabel_ = Typography::plainLabel(QString(), 11, QFont::Medium, Painting::white(0.5));
    activeModeLabel_->setObjectName(QStringLiteral("activeMode"));
    stack->addWidget(activeModeLabel_);
    column->addWidget(row);
}

void PowerModeSettingsView::selectMode(PowerMode mode)
{
    selectedMode_ = mode;
    render();
}

void PowerModeSettingsView::setVisualizerEnabled(bool enabled)
{
    if (manager_)
        manager_->updateSettings(selectedMode_, [enabled](PowerModeSettings& s) { s.visualizerEnabled = enabled; });
}

void PowerModeSettingsView::setFps(std::int64_t fps)
{
    if (manager_)
        manager_->updateSettings(selectedMode_, [fps](PowerModeSettings& s) { s.visualizerFPS = fps; });
}

void PowerModeSettingsView::setDrift(std::int64_t seconds)
{
    if (manager_)
        manager_->updateSettings(selectedMode_, [seconds](PowerModeSettings& s) { s.driftRefreshSeconds = seconds; });
}

void PowerModeSettingsView::render()
{
    if (!manager_)
        return;
    const PowerMode effective = manager_->effectiveMode();
    lowPowerBanner_->setVisible(manager_->systemLowPowerEnabled());
    for (QAbstractButton* button : std::as_const(tabs_)) {
        auto* tab = static_cast<ModeTab*>(button);
        tab->setChecked(tab->mode() == selectedMode_);
        tab->setEffective(tab->mode() == effective);
    }
    summary_->setText(PowerModes::summary(selectedMode_));
    const PowerModeSettings edited = effectiveBeingEdited();
    visualizerToggle_->setChecked(edited.visualizerEnabled);
    visualizerToggle_->update();
    showValue(*fpsPicker_, edited.visualizerFPS);
    fpsPicker_->setEnabled(edited.visualizerEnabled);
    showValue(*driftPicker_, edited.driftRefreshSeconds);
    resetButton_->setText(QStringLiteral("Reset ") + PowerModes::displayName(selectedMode_)
                          + QStringLiteral(" to Defaults"));
    resetButton_->updateGeometry();
    activeModeLabel_->setText(QStringLiteral("Active mode: ") + PowerModes::displayName(effective));
}

void PowerModeSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (manager_ && !event->spontaneous())
        selectMode(manager_->manualMode());
}

void PowerModeSettingsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    background_->setGeometry(rect());
}
