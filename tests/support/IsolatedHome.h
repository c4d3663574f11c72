#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// Points HOME and the XDG config, data, state, cache and runtime folders at a
// fresh temporary folder for the life of the object.
class IsolatedHome {
public:
    IsolatedHome();
    ~IsolatedHome();

    QString root() const { return dir_.path(); }
    QString home() const { return dir_.path() + QStringLiteral("/home"); }
    QString configHome() const { return dir_.path() + QStringLiteral("/config"); }
    QString stateHome() const { return dir_.path() + QStringLiteral("/state"); }
    QString cacheHome() const { return dir_.path() + QStringLiteral("/cache"); }
    QString dataHome() const { return dir_.path() + QStringLiteral("/data"); }
    QString runtimeDir() const { return dir_.path() + QStringLiteral("/runtime"); }

    // Registers a gtest listener that gives each test its own folders.
    static void installForEveryTest();
    static IsolatedHome& current();

private:
    QTemporaryDir dir_;
};
