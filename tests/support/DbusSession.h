#pragma once

#include "support/ChildProcess.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A private session bus for one test (never the user's, never dbus-launch).
// Its config lists only the test's own service folder, so a name lookup can
// never start a service installed on the machine.
class DbusSession {
public:
    DbusSession();
    bool isRunning() const { return process_ && !address_.isEmpty(); }
    QString address() const { return address_; }
    QString failure() const { return failure_; }
    // Where a test may put .service files of its own before it looks a name up.
    QString serviceDirectory() const;

private:
    QTemporaryDir folder_;
    QString address_;
    QString failure_;
    std::unique_ptr<ChildProcess> process_;
};
