#include "windows/WidgetSection.h"

#include "design/OrvellaColor.h"
#include "design/Typography.h"
#include "panels/WidgetManager.h"
#include "windows/SettingsGroup.h"
#include "windows/SettingsToggleRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

SettingsToggleRow* toggle(SettingsGroup* group, const QString& title, const QString& symbol, WidgetManager& widget,
                          bool (WidgetManager::*get)() const, void (WidgetManager::*set)(bool),
                          void (WidgetManager::*changed)(bool))
{
    auto* row = new SettingsToggleRow(title, symbol, group);
    group->addRow(row);
    return bindToggleRow(row, widget, get, set, changed);
}

} // namespace

WidgetSection::WidgetSection(WidgetManager& widget, QWidget* parent)
    : SettingsPage(QStringLiteral("Widget"),
                   QStringLiteral("An always-on floating window with the same info as the preview, customizable to "
                                  "your taste."),
                   parent)
{
    using W = WidgetManager;
    SettingsGroup* visibility = addGroup(
        QStringLiteral("Visibility"),
        QStringLiteral("When on, a small floating window appears wherever you last placed it. Click and drag anywhere "
                       "on the widget to move it. Click the \u00d7 that appears on hover (or come back here) to hide "
                       "it."));
    toggles_ << toggle(visibility, QStringLiteral("Show widget"), QStringLiteral("rectangle.on.rectangle"), widget,
                       &W::isEnabled, &W::setEnabled, &W::isEnabledChanged);
    SettingsToggleRow* onTop = toggle(visibility, QStringLiteral("Always on top"), QStringLiteral("square.stack.3d.up"),
                                      widget, &W::alwaysOnTop, &W::setAlwaysOnTop, &W::alwaysOnTopChanged);
    toggles_ << onTop;
    // Only while the widget is shown; dimmed, it still shows the stored value.
    onTop->setEnabled(widget.isEnabled());
    connect(&widget, &WidgetManager::isEnabledChanged, onTop, [onTop](bool enabled) { onTop->setEnabled(enabled); });

    SettingsGroup* display = addGroup(
        QStringLiteral("Widget Display"),
        QStringLiteral("Pick which elements appear inside the widget. The widget resizes to fit only what's visible "
                       "\u2014 turn things off to make it more compact."));
    toggles_ << toggle(display, QStringLiteral("Album art"), QStringLiteral("photo"), widget, &W::showArtwork,
                       &W::setShowArtwork, &W::showArtworkChanged);
    toggles_ << toggle(display, QStringLiteral("Track title"), QStringLiteral("text.alignleft"), widget, &W::showTitle,
                       &W::setShowTitle, &W::showTitleChanged);
    toggles_ << toggle(display, QStringLiteral("Artist"), QStringLiteral("person"), widget, &W::showArtist,
                       &W::setShowArtist, &W::showArtistChanged);
    toggles_ << toggle(display, QStringLiteral("Progress bar + timestamps"), QStringLiteral("ruler"), widget,
                       &W::showProgress, &W::setShowProgress, &W::showProgressChanged);
    toggles_ << toggle(display, QStringLiteral("Transport buttons"), QStringLiteral("play.circle"), widget,
                       &W::showTransport, &W::setShowTransport, &W::showTransportChanged);
    toggles_ << toggle(display, QStringLiteral("Current lyric line"), QStringLiteral("quote.bubble"), widget,
                       &W::showLyric, &W::setShowLyric, &W::showLyricChanged);

    SettingsGroup* position = addGroup(
        QStringLiteral("Position"),
        QStringLiteral("Drop the widget back into the top-right corner of your main screen. Useful if you ever lose it "
                       "off the edge of a disconnected display."));
    auto* line = new QWidget(position->card());
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(SettingsGroup::textLabel(QStringLiteral("Position is remembered between launches."),
                                            Typography::systemFont(12, QFont::Normal), OrvellaColor::textSecondary(),
                                            line),
                   0, Qt::AlignVCenter);
    row->addStretch(1);
    reset_ = new QPushButton(QStringLiteral("Reset Position"), line);
    reset_->setObjectName(QStringLiteral("resetPosition"));
    reset_->setFont(Typography::systemFont(11, QFont::Normal));
    reset_->setStyleSheet(QStringLiteral(
        "QPushButton#resetPosition { color: white; background: rgba(255,255,255,0.14); border: 0.5px solid "
        "rgba(255,255,255,0.18); border-radius: 5px; padding: 2px 9px; }"
        "QPushButton#resetPosition:pressed { background: rgba(255,255,255,0.24); }"));
    connect(reset_, &QPushButton::clicked, &widget, [&widget] { widget.resetPosition(); });
    row->addWidget(reset_, 0, Qt::AlignVCenter);
    position->addRow(line);
    finish();
}
