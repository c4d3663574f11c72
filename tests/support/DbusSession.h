#pragma once

#include "support/ChildProcess.h"

#include <QString>

#include <memory>

// A private session bus for one test (never the user's, never dbus-launch).
class DbusSession {
public:
    DbusSession();
    bool isRunning() const { return process_ && !address_.isEmpty(); }
    QString address() const { return address_; }
    QString failure() const { return failure_; }

private:
    QString address_;
    QString failure_;
    std::unique_ptr<ChildProcess> process_;
};
