#pragma once

#include "support/ChildProcess.h"

#include <QString>

#include <memory>

// The built program, started in its own process group under the test's
// private X server and session bus and the test's own HOME.
class ProgramUnderTest {
public:
    // `extraEnvironment` may replace DISPLAY and QT_QPA_PLATFORM; `unset`
    // names variables the program starts without, these two among them.
    ProgramUnderTest(const QString& display, const QString& busAddress,
                     QMap<QByteArray, QByteArray> extraEnvironment = {}, QList<QByteArray> unset = {});

    ChildProcess& process() { return *process_; }
    // The program's debug log as it stands now.
    QString debugLog() const;
    QString output() const; // stdout and stderr

private:
    QString outputPath_;
    std::unique_ptr<ChildProcess> process_;
};
