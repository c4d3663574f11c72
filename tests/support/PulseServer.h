#pragma once

#include "support/ChildProcess.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// A private PulseAudio for one test: its own runtime folder, one null sink as
// the default output, a native socket in that folder, no autospawn, no
// session bus. Destroying it ends everything it started.
class PulseServer {
public:
    struct Options {
        int rate = 48000;
        int channels = 2;
    };

    PulseServer()
        : PulseServer(Options{})
    {}
    explicit PulseServer(Options options);
    ~PulseServer();

    bool isRunning() const { return process_ && failure_.isEmpty(); }
    QString failure() const { return failure_; }
    // For libpulse's server string ("unix:/…/native").
    QString address() const { return QStringLiteral("unix:") + socketPath(); }
    QString sinkName() const { return QStringLiteral("orvella_test_sink"); }
    QString monitorName() const { return sinkName() + QStringLiteral(".monitor"); }

    // Ends the server (the stream's clients see it die); start() brings it
    // back on the same socket.
    void kill();
    bool start();
    // Stops the server without ending it (it keeps its sockets but answers
    // nothing), and lets it go on.
    void pause();
    void resume();

    // Plays interleaved 32-bit float frames into the null sink until the
    // returned process is destroyed or the samples run out.
    std::unique_ptr<ChildProcess> play(const std::vector<float>& interleaved);

private:
    QString socketPath() const { return dir_.path() + QStringLiteral("/runtime/native"); }

    Options options_;
    QTemporaryDir dir_;
    QString failure_;
    std::unique_ptr<ChildProcess> process_;
    int played_ = 0;
};
