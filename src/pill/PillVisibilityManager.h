#pragma once

#include "platform/StoredSetting.h"

#include <QObject>
#include <QString>

// Which elements the status-bar pill shows (play/pause always), persisted at
// once, and the width the status item needs for them. GUI thread only.
class PillVisibilityManager : public QObject {
    Q_OBJECT
public:
    // Widths in points.
    struct Width {
        static constexpr double horizontalPadding = 16;
        static constexpr double albumArt = 18;
        static constexpr double visualizer = 18;
        static constexpr double prevButton = 24;
        static constexpr double playButton = 24;
        static constexpr double nextButton = 24;
        static constexpr double title = 61;
    };

    static inline const QString kShowAlbumArtKey = QStringLiteral("orvella.pill.showAlbumArt");
    static inline const QString kShowVisualizerKey = QStringLiteral("orvella.pill.showVisualizer");
    static inline const QString kShowTitleKey = QStringLiteral("orvella.pill.showTitle");
    static inline const QString kShowPrevButtonKey = QStringLiteral("orvella.pill.showPrevButton");
    static inline const QString kShowNextButtonKey = QStringLiteral("orvella.pill.showNextButton");

    static PillVisibilityManager& shared();
    PillVisibilityManager();
    ~PillVisibilityManager() override;

    bool showAlbumArt() const { return showAlbumArt_.value; }
    bool showVisualizer() const { return showVisualizer_.value; }
    bool showTitle() const { return showTitle_.value; }
    bool showPrevButton() const { return showPrevButton_.value; }
    bool showNextButton() const { return showNextButton_.value; }

    // Every assignment announces, also of the current value, and persists.
    void setShowAlbumArt(bool value);
    void setShowVisualizer(bool value);
    void setShowTitle(bool value);
    void setShowPrevButton(bool value);
    void setShowNextButton(bool value);

    // Computed on every read from the five switches.
    double preferredPillWidth() const;

Q_SIGNALS:
    // Before any switch takes its new value (the object's change notice).
    void aboutToChange();
    // After the switch holds its new value.
    void showAlbumArtChanged(bool value);
    void showVisualizerChanged(bool value);
    void showTitleChanged(bool value);
    void showPrevButtonChanged(bool value);
    void showNextButtonChanged(bool value);

private:
    struct Switch {
        Switch(UserDefaults& defaults, const QString& key);
        StoredSetting<bool> setting;
        bool value;
    };
    void assign(Switch& target, bool value, void (PillVisibilityManager::*changed)(bool));

    Switch showAlbumArt_;
    Switch showVisualizer_;
    Switch showTitle_;
    Switch showPrevButton_;
    Switch showNextButton_;
};
