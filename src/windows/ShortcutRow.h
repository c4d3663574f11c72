#pragma once

#include "library/OrvellaShortcut.h"

#include <QWidget>

#include <memory>

class KeyMonitor;
class KeyboardShortcutManager;
class QKeyEvent;
class QLabel;
class QPushButton;

// One global shortcut on the General page: its name, its chord, and the
// buttons that record a new chord, disable it or bring back its default.
// While recording, the next key pressed with a modifier becomes the chord;
// Escape ends the recording. Only one row records at a time, and the global
// hot keys let go of their chords meanwhile so a chord in use can be
// recorded. GUI thread only.
class ShortcutRow : public QWidget {
    Q_OBJECT
public:
    ShortcutRow(OrvellaShortcut shortcut, KeyboardShortcutManager& mgr, QWidget* parent = nullptr);
    ~ShortcutRow() override;

    OrvellaShortcut shortcut() const { return shortcut_; }
    bool isRecording() const { return recording_; }
    bool hasMonitor() const { return bool(monitor_); }

    QWidget* chordPill() const { return pill_; }
    // What the pill shows.
    QString chordText() const;
    QLabel* titleLabel() const { return title_; }
    // "Change" or, while recording, "Cancel".
    QPushButton* changeButton() const { return change_; }
    // "Disable" or "Set Default"; hidden while recording.
    QPushButton* bindingButton() const { return binding_; }

    void startRecording();
    void stopRecording();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    bool claims(const QKeyEvent& event) const;
    void take(const QKeyEvent& event);
    void showState();

    OrvellaShortcut shortcut_;
    KeyboardShortcutManager& mgr_;
    bool recording_ = false;
    std::unique_ptr<KeyMonitor> monitor_;
    bool suspendedHotKeys_ = false;

    QLabel* title_ = nullptr;
    QWidget* pill_ = nullptr;
    QPushButton* change_ = nullptr;
    QPushButton* binding_ = nullptr;
};
