#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Which display the program runs on, decided from the environment before the
// application object exists. Everything the program docks, grabs and types
// goes through X11, so a Wayland session is used through XWayland.
struct DisplayChoice {
    enum class Outcome {
        asConfigured, // run; Qt's platform is left as it was chosen
        x11, // run on X11
        xwayland, // run on X11 inside a Wayland session
        noDisplay, // no X display to run on: say so and exit
    };
    static constexpr int kNoDisplayExitStatus = 2;

    Outcome outcome = Outcome::asConfigured;
    // Whether apply() turned shared-memory images off.
    bool setNoSharedImages = false;

    struct Environment {
        QByteArray display; // DISPLAY
        QByteArray waylandDisplay; // WAYLAND_DISPLAY
        QByteArray qpaPlatform; // QT_QPA_PLATFORM
    };
    // `reachable` tells whether an X server answers at a DISPLAY value.
    static DisplayChoice decide(const Environment& environment,
                                const std::function<bool(const QByteArray& display)>& reachable);
    // From this process's environment, trying the X server once.
    static DisplayChoice forThisProcess();

    // Sets QT_QPA_PLATFORM for the outcomes that run on X11, and keeps Qt's
    // X11 connection off shared-memory images: the pill's repaints are a few
    // hundred pixels, and each shared-memory transfer costs a completion
    // event that wakes two threads, thirty times a second while the bars
    // move. A value the user set stays theirs.
    void apply();
    // Once the application object exists: takes back what apply() set for
    // Qt's connection alone, so programs started from here (a browser for a
    // sign-in) get the user's environment.
    void restoreEnvironment() const;
    // The line for standard error when there is no display.
    static QString noDisplaySentence();
    // The debug-log line for a Wayland session; empty otherwise.
    QString logLine() const;
};
