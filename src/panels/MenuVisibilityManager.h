#pragma once

#include "platform/StoredSetting.h"

#include <QObject>
#include <QString>

// Which optional sections the right-click menus show, persisted. GUI thread
// only.
class MenuVisibilityManager : public QObject {
    Q_OBJECT
public:
    static inline const QString kShowUpNextKey = QStringLiteral("orvella.menu.show.upNext");
    static inline const QString kShowReactionsKey = QStringLiteral("orvella.menu.show.reactions");
    static inline const QString kShowPowerModeKey = QStringLiteral("orvella.menu.show.powerMode");
    static inline const QString kShowAudioSourcesKey = QStringLiteral("orvella.menu.show.audioSources");
    // These two keys are shorter than their switches' names.
    static inline const QString kShowListeningStatsKey = QStringLiteral("orvella.menu.show.stats");
    static inline const QString kShowRecentlyPlayedKey = QStringLiteral("orvella.menu.show.recent");

    static MenuVisibilityManager& shared();
    // Reads each switch; anything but a stored Boolean is on. Writes nothing.
    MenuVisibilityManager();
    ~MenuVisibilityManager() override;

    bool showUpNext() const { return showUpNext_.value; }
    bool showReactions() const { return showReactions_.value; }
    bool showPowerMode() const { return showPowerMode_.value; }
    bool showAudioSources() const { return showAudioSources_.value; }
    bool showListeningStats() const { return showListeningStats_.value; }
    bool showRecentlyPlayed() const { return showRecentlyPlayed_.value; }

    // Every assignment stores and announces, also of the current value.
    void setShowUpNext(bool value);
    void setShowReactions(bool value);
    void setShowPowerMode(bool value);
    void setShowAudioSources(bool value);
    void setShowListeningStats(bool value);
    void setShowRecentlyPlayed(bool value);

Q_SIGNALS:
    void showUpNextChanged(bool value);
    void showReactionsChanged(bool value);
    void showPowerModeChanged(bool value);
    void showAudioSourcesChanged(bool value);
    void showListeningStatsChanged(bool value);
    void showRecentlyPlayedChanged(bool value);

private:
    struct Switch {
        Switch(UserDefaults& defaults, const QString& key);
        StoredSetting<bool> setting;
        bool value;
    };
    void assign(Switch& target, bool value, void (MenuVisibilityManager::*changed)(bool));

    Switch showUpNext_;
    Switch showReactions_;
    Switch showPowerMode_;
    Switch showAudioSources_;
    Switch showListeningStats_;
    Switch showRecentlyPlayed_;
};
