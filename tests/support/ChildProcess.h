#pragma once

#include <QByteArray>
#include <QMap>
#include <QStringList>

#include <chrono>
#include <optional>
#include <sys/types.h>

// A child in its own process group. Destroying it ends the whole group.
class ChildProcess {
public:
    struct Options {
        QStringList arguments; // arguments[0] is the program
        QMap<QByteArray, QByteArray> environment; // added to or replacing ours
        QList<QByteArray> unset; // left out of ours (after `environment`)
        int passFd = -1; // kept open in the child under this number
        QByteArray outputFile; // stdout and stderr go here (else /dev/null)
    };

    explicit ChildProcess(const Options& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    void signal(int sig) const;
    // Waits for the child itself to end; its exit status, or nothing on time-out.
    std::optional<int> waitForExit(std::chrono::milliseconds deadline);
    bool isRunning();
    // True while any process of the group is left.
    bool groupAlive() const;
    void terminateGroup();

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Reads one line from fd within the deadline (the -displayfd and
// --print-address answers).
std::optional<QByteArray> readLineFrom(int fd, std::chrono::milliseconds deadline);
