#include "windows/CustomizationSection.h"

#include "design/AnimatedValue.h"
#include "design/OrvellaColor.h"
#include "design/Painting.h"
#include "design/SystemSymbol.h"
#include "design/ThemeManager.h"
#include "design/Typography.h"
#include "panels/MenuStyleManager.h"
#include "panels/MenuVisibilityManager.h"
#include "pill/PillVisibilityManager.h"
#include "windows/SettingsGroup.h"
#include "windows/SettingsToggleRow.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <initializer_list>

namespace {

// The system colours of the dark appearance.
const QColor kSystemPurple(191, 90, 242);
const QColor kSystemPink(255, 55, 95);
const QColor kSystemOrange(255, 159, 10);
const QColor kSystemGray(152, 152, 157);

template <typename Owner>
SettingsToggleRow* toggle(SettingsGroup* group, const QString& title, const QString& symbol, Owner& owner,
                          bool (Owner::*get)() const, void (Owner::*set)(bool), void (Owner::*changed)(bool))
{
    auto* row = new SettingsToggleRow(title, symbol, group);
    group->addRow(row);
    return bindToggleRow(row, owner, get, set, changed);
}

// A button for one of a few values: checked while its value is the one in
// force. A click only asks the owner; the check follows its answer.
template <typename Value>
class ChoiceButton : public QAbstractButton {
public:
    ChoiceButton(Value value, const QString& name, const QString& text, QWidget* parent)
        : QAbstractButton(parent)
        , value_(value)
    {
        setObjectName(name);
        setText(text);
        setAccessibleName(text);
        setCheckable(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    Value value() const { return value_; }

protected:
    void nextCheckState() override {}

private:
    Value value_;
};

// One theme: its tile and name, with a check mark and a highlight while it
// is the theme in force.
class ThemeRow final : public ChoiceButton<OrvellaTheme> {
public:
    ThemeRow(OrvellaTheme theme, QWidget* parent)
        : ChoiceButton(theme, QStringLiteral("theme.") + OrvellaThemes::rawValue(theme),
                       OrvellaThemes::displayName(theme), parent)
    {}

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(nameFont(true));
        return {int(std::ceil(12 + 22 + 12 + metrics.horizontalAdvance(text()) + 12 + 12 + 12)), 9 + 22 + 9};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QRectF box(rect());
        const bool selected = isChecked();
        if (selected)
            painter.fillPath(Painting::continuousRoundedRect(box, 8), OrvellaColor::surface());
        const QRectF tile(12, box.center().y() - 11, 22, 22);
        CustomizationSection::themeSwatch(painter, tile, value());
        const double left = tile.right() + 12;
        painter.setFont(nameFont(selected));
        painter.setPen(OrvellaColor::textPrimary());
        painter.drawText(QRectF(left, 0, box.width() - left - 40, box.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
        if (selected)
            SystemSymbol::draw(painter, QStringLiteral("checkmark"), QPointF(box.right() - 12 - 6, box.center().y()),
                               11, QFont::DemiBold, OrvellaColor::textSecondary());
    }

private:
    static QFont nameFont(bool selected)
    {
        return Typography::systemFont(13, selected ? QFont::DemiBold : QFont::Normal);
    }
};

// One segment of the style picker.
class StyleSegment final : public ChoiceButton<OrvellaMenuStyle> {
public:
    StyleSegment(OrvellaMenuStyle style, QWidget* parent)
        : ChoiceButton(style, QStringLiteral("style.") + OrvellaMenuStyles::rawValue(style),
                       OrvellaMenuStyles::displayName(style), parent)
    {
        setFont(Typography::systemFont(12, QFont::Medium));
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return {int(std::ceil(metrics.horizontalAdvance(text()) + 24)), 22};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        if (isChecked())
            painter.fillPath(Painting::continuousRoundedRect(box, 5), Painting::white(0.22));
        painter.setFont(font());
        painter.setPen(isChecked() ? OrvellaColor::textPrimary() : OrvellaColor::textSecondary());
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text());
    }
};

// The segments' shared track.
class SegmentTrack final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        const auto shape = [](const QRectF& r) { return Painting::continuousRoundedRect(r, 7); };
        painter.fillPath(shape(box), Painting::white(0.07));
        Painting::strokeInnerBorder(painter, shape, box, 0.5, Painting::white(0.1));
    }
};

// One button a value, in order, in `layout` (which `list` holds): a click
// hands the button's value to `choose`.
template <typename Button, typename Values, typename Choose>
void addChoices(QWidget* list, QBoxLayout* layout, int spacing, int stretch, const Values& values,
                QList<QAbstractButton*>& buttons, QObject* context, Choose choose)
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (const auto each : values) {
        auto* button = new Button(each, list);
        QObject::connect(button, &QAbstractButton::clicked, context, [choose, each] { choose(each); });
        layout->addWidget(button, stretch);
        buttons.append(button);
    }
}

template <typename Button, typename Value>
QAbstractButton* buttonFor(const QList<QAbstractButton*>& buttons, Value value)
{
    for (QAbstractButton* button : buttons)
        if (static_cast<Button*>(button)->value() == value)
            return button;
    return nullptr;
}

template <typename Button, typename Value>
void checkOnly(const QList<QAbstractButton*>& buttons, Value value)
{
    for (QAbstractButton* button : buttons) {
        button->setChecked(static_cast<Button*>(button)->value() == value);
        button->update();
    }
}

} // namespace

CustomizationSection::CustomizationSection(PillVisibilityManager& pillVis, MenuVisibilityManager& menuVis,
                                           ThemeManager& theme, MenuStyleManager& menuStyle, QWidget* parent)
    : SettingsPage(QStringLiteral("Customization"),
                   QStringLiteral("Tailor what shows up in the menu bar and how Orvella looks."), parent)
    , theme_(theme)
    , menuStyle_(menuStyle)
{
    using Pill = PillVisibilityManager;
    SettingsGroup* pill =
        addGroup(QStringLiteral("Menu Bar Pill"),
                 QStringLiteral(
                     "Choose which elements appear in your menu bar. The visualizer also turns off the underlying live "
                     "audio analysis when disabled. The play / pause button stays \u2014 every other element is "
                     "optional. The pill shrinks automatically when items are hidden."));
    toggles_ << toggle(pill, QStringLiteral("Album art"), QStringLiteral("photo"), pillVis, &Pill::showAlbumArt,
                       &Pill::setShowAlbumArt, &Pill::showAlbumArtChanged);
    toggles_ << toggle(pill, QStringLiteral("Live visualizer"), QStringLiteral("waveform"), pillVis,
                       &Pill::showVisualizer, &Pill::setShowVisualizer, &Pill::showVisualizerChanged);
    toggles_ << toggle(pill, QStringLiteral("Previous track button"), QStringLiteral("backward.fill"), pillVis,
                       &Pill::showPrevButton, &Pill::setShowPrevButton, &Pill::showPrevButtonChanged);
    toggles_ << toggle(pill, QStringLiteral("Next track button"), QStringLiteral("forward.fill"), pillVis,
                       &Pill::showNextButton, &Pill::setShowNextButton, &Pill::showNextButtonChanged);
    toggles_ << toggle(pill, QStringLiteral("Track title"), QStringLiteral("text.alignleft"), pillVis, &Pill::showTitle,
                       &Pill::setShowTitle, &Pill::showTitleChanged);

    using Menu = MenuVisibilityManager;
    SettingsGroup* menu = addGroup(QStringLiteral("Right-Click Menu"),
                                   QStringLiteral("Hide sections you don't use. The core transport actions, Settings, "
                                                  "About, and Quit stay regardless of these toggles."));
    toggles_ << toggle(menu, QStringLiteral("Up Next"), QStringLiteral("list.bullet"), menuVis, &Menu::showUpNext,
                       &Menu::setShowUpNext, &Menu::showUpNextChanged);
    toggles_ << toggle(menu, QStringLiteral("Love / Suggest Less"), QStringLiteral("heart"), menuVis,
                       &Menu::showReactions, &Menu::setShowReactions, &Menu::showReactionsChanged);
    toggles_ << toggle(menu, QStringLiteral("Audio Sources"), QStringLiteral("dot.radiowaves.left.and.right"), menuVis,
                       &Menu::showAudioSources, &Menu::setShowAudioSources, &Menu::showAudioSourcesChanged);
    toggles_ << toggle(menu, QStringLiteral("Power Mode"), QStringLiteral("bolt"), menuVis, &Menu::showPowerMode,
                       &Menu::setShowPowerMode, &Menu::showPowerModeChanged);
    toggles_ << toggle(menu, QStringLiteral("Listening Stats"), QStringLiteral("chart.bar"), menuVis,
                       &Menu::showListeningStats, &Menu::setShowListeningStats, &Menu::showListeningStatsChanged);
    toggles_ << toggle(menu, QStringLiteral("Recently Played"), QStringLiteral("clock.arrow.circlepath"), menuVis,
                       &Menu::showRecentlyPlayed, &Menu::setShowRecentlyPlayed, &Menu::showRecentlyPlayedChanged);

    SettingsGroup* themes =
        addGroup(QStringLiteral("Theme"),
                 QStringLiteral("Sets the pill's color treatment. \"Album art\" extracts a tint from "
                                "the currently-playing artwork."));
    auto* themeList = new QWidget(themes->card());
    // The theme owner ignores the theme already in force.
    addChoices<ThemeRow>(themeList, new QVBoxLayout(themeList), 8, 0, OrvellaThemes::allCases(), themeRows_, this,
                         [this](OrvellaTheme each) { theme_.setMode(each); });
    themes->addRow(themeList);

    SettingsGroup* style = addGroup(QStringLiteral("Right-Click Menu Style"),
                                    QStringLiteral("Classic uses the desktop's standard menu. Liquid Glass uses "
                                                   "Orvella's custom translucent panel."));
    auto* track = new SegmentTrack(style->card());
    track->setObjectName(QStringLiteral("stylePicker"));
    addChoices<StyleSegment>(
        track, new QHBoxLayout(track), 0, 1,
        std::initializer_list<OrvellaMenuStyle>{OrvellaMenuStyle::liquidGlass, OrvellaMenuStyle::classic}, segments_,
        this, [this](OrvellaMenuStyle each) { menuStyle_.setStyle(each); });
    style->addRow(track);
    finish();

    connect(&theme_, &ThemeManager::modeChanged, this, [this] { showTheme(); });
    connect(&menuStyle_, &MenuStyleManager::styleChanged, this, [this] { showStyle(); });
    showTheme();
    showStyle();
}

QAbstractButton* CustomizationSection::themeRow(OrvellaTheme theme) const
{
    return buttonFor<ThemeRow>(themeRows_, theme);
}

QAbstractButton* CustomizationSection::styleSegment(OrvellaMenuStyle style) const
{
    return buttonFor<StyleSegment>(segments_, style);
}

void CustomizationSection::showTheme() { checkOnly<ThemeRow>(themeRows_, theme_.mode()); }

void CustomizationSection::showStyle() { checkOnly<StyleSegment>(segments_, menuStyle_.style()); }

void CustomizationSection::themeSwatch(QPainter& painter, const QRectF& tile, OrvellaTheme theme)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = Painting::continuousRoundedRect(tile, 6);
    switch (theme) {
    case OrvellaTheme::albumArt: {
        QLinearGradient gradient(tile.topLeft(), tile.bottomRight());
        gradient.setStops({{0.0, kSystemPurple}, {0.5, kSystemPink}, {1.0, kSystemOrange}});
        painter.fillPath(shape, gradient);
        break;
    }
    case OrvellaTheme::classic: {
        QColor gray = kSystemGray;
        gray.setAlphaF(0.35f);
        painter.fillPath(shape, gray);
        SystemSymbol::draw(painter, QStringLiteral("circle.lefthalf.filled"), tile.center(), 11, QFont::Bold,
                           Painting::white(0.85));
        break;
    }
    default:
        painter.fillPath(shape, OrvellaThemes::staticTint(theme).value_or(kSystemGray));
        break;
    }
    painter.restore();
}
