#pragma once

#include "app/MenuModel.h"

#include <QKeySequence>
#include <QString>

#include <array>
#include <optional>

class AppDelegate;

// The classic right-click menu, read from the now-playing service and the
// settings each time it is about to open. Its actions go to the delegate.
class ClassicMenuBuilder {
public:
    static constexpr std::array<int, 5> kSleepTimerMinutes{15, 30, 45, 60, 90};
    static inline const QString kNotPlaying = QStringLiteral("Not Playing");
    // The keys of "Settings…" and "Quit Orvella".
    static inline const QKeySequence kSettingsKey{Qt::CTRL | Qt::Key_Comma};
    static inline const QKeySequence kQuitKey{Qt::CTRL | Qt::Key_Q};

    static MenuModel build(AppDelegate& delegate);

    // Texts both menus share.
    static QString joined(const QString& title, const QString& artist); // "<title> — <artist>"
    static QString trackTitle(const QString& title, const QString& artist); // the title alone without an artist
    static QString cancelTimerTitle(double remainingSeconds);
    static QString streakText(int days);
};
