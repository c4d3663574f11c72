#pragma once

#include <QObject>

// Which optional sections the right-click menus show. GUI thread only.
class MenuVisibilityManager : public QObject {
    Q_OBJECT
public:
    static MenuVisibilityManager& shared();
    MenuVisibilityManager();
    ~MenuVisibilityManager() override;

    bool showUpNext() const { return showUpNext_; }
    bool showReactions() const { return showReactions_; }
    bool showPowerMode() const { return showPowerMode_; }
    bool showAudioSources() const { return showAudioSources_; }
    bool showListeningStats() const { return showListeningStats_; }
    bool showRecentlyPlayed() const { return showRecentlyPlayed_; }

    // Every assignment announces, also of the current value.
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
    bool showUpNext_ = true;
    bool showReactions_ = true;
    bool showPowerMode_ = true;
    bool showAudioSources_ = true;
    bool showListeningStats_ = true;
    bool showRecentlyPlayed_ = true;
};
