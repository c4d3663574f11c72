#include "windows/GeneralSection.h"

#include "audio/AudioBridge.h"
#include "library/AnalyticsManager.h"
#include "library/KeyboardShortcutManager.h"
#include "library/LaunchAtLogin.h"
#include "windows/SettingsGroup.h"
#include "windows/SettingsToggleRow.h"
#include "windows/ShortcutRow.h"

#include <QHBoxLayout>
#include <QPushButton>

GeneralSection::GeneralSection(AudioBridge& audio, bool launchAtLogin, bool analyticsOn, QWidget* parent)
    : SettingsPage(QStringLiteral("General"),
                   QStringLiteral("Launch behavior, audio analysis, and privacy preferences."), parent)
{
    SettingsGroup* startup =
        addGroup(QStringLiteral("Startup"),
                 QStringLiteral("Set Orvella to start automatically whenever you log in. Uses a standard XDG autostart "
                                "entry \u2014 no background helper."));
    launchAtLogin_ = new SettingsToggleRow(QStringLiteral("Launch at Login"), QStringLiteral("power"), startup);
    startup->addRow(launchAtLogin_);
    launchAtLogin_->setOn(launchAtLogin);
    connect(launchAtLogin_, &SettingsToggleRow::flipped, launchAtLogin_, [row = launchAtLogin_](bool value) {
        LaunchAtLogin::setEnabled(value);
        // What the system holds now, so a refused entry does not show as on.
        row->setOn(LaunchAtLogin::isEnabled());
    });

    SettingsGroup* analysis = addGroup(
        QStringLiteral("Audio Analysis"),
        QStringLiteral("Powers the live visualizer when system audio is the active source. Off by default in the menu "
                       "bar pill (that's a separate Customization toggle); this controls the underlying audio-capture "
                       "engine, which listens to the monitor of your sound output."));
    liveAudio_ = new SettingsToggleRow(QStringLiteral("Live audio capture"), QStringLiteral("waveform"), analysis);
    analysis->addRow(liveAudio_);
    bindToggleRow(liveAudio_, audio, &AudioBridge::isEnabled, &AudioBridge::setEnabled, &AudioBridge::isEnabledChanged);

    SettingsGroup* privacy = addGroup(
        QStringLiteral("Privacy"),
        QStringLiteral("Anonymous usage data helps us prioritize bug fixes and improvements. No personal info, no "
                       "listening history \u2014 only a random install ID, app and OS version, once a day."));
    analytics_ = new SettingsToggleRow(QStringLiteral("Send anonymous usage data"),
                                       QStringLiteral("chart.line.uptrend.xyaxis"), privacy);
    privacy->addRow(analytics_);
    analytics_->setOn(analyticsOn);
    connect(analytics_, &SettingsToggleRow::flipped, analytics_, [row = analytics_](bool value) {
        row->setOn(value);
        AnalyticsManager::shared().setOptedOut(!value);
    });

    SettingsGroup* shortcuts = addGroup(
        QStringLiteral("Keyboard Shortcuts"),
        QStringLiteral("Click Change to record a new chord. Hold at least one modifier (\u2318 \u2325 \u2303 \u21E7) "
                       "plus a key. Press Esc to cancel mid-recording. Disable a shortcut to free its chord for other "
                       "apps."));
    KeyboardShortcutManager& mgr = KeyboardShortcutManager::shared();
    for (OrvellaShortcut shortcut : OrvellaShortcuts::allCases) {
        auto* row = new ShortcutRow(shortcut, mgr, shortcuts->card());
        shortcuts->addRow(row);
        shortcutRows_.append(row);
    }
    auto* line = new QWidget(shortcuts->card());
    auto* resetRow = new QHBoxLayout(line);
    resetRow->setContentsMargins(0, 0, 0, 0);
    resetRow->addStretch(1);
    reset_ = SettingsGroup::pushButton(QStringLiteral("Reset to Defaults"), SettingsGroup::ButtonStyle::plain,
                                       SettingsGroup::ControlSize::small, line);
    reset_->setObjectName(QStringLiteral("resetShortcuts"));
    connect(reset_, &QPushButton::clicked, &mgr, [&mgr] { mgr.resetToDefaults(); });
    resetRow->addWidget(reset_);
    shortcuts->addRow(line);
    finish();
}
