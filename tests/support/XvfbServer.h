#pragma once

#include "support/ChildProcess.h"

#include <QString>

#include <memory>

// A private X server for one test, on a display it picks itself.
class XvfbServer {
public:
    explicit XvfbServer(int width = 1280, int height = 800);
    bool isRunning() const { return process_ && !display_.isEmpty(); }
    QString display() const { return display_; } // ":N"
    QString failure() const { return failure_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_;
    int height_;
    QString display_;
    QString failure_;
    std::unique_ptr<ChildProcess> process_;
};
