#pragma once

#include <QString>

#include <memory>

class QLockFile;

// One running program per user: a lock file held for the life of the
// process. A second start finds it taken and steps aside.
class SingleInstance {
public:
    ~SingleInstance();

    // The lock, or nothing when another instance holds it; then one line has
    // gone to standard error. Any other trouble with the lock lets the
    // program run, since refusing to start would be worse.
    static std::unique_ptr<SingleInstance> claim();

    // $XDG_RUNTIME_DIR/orvella.lock, else beside the settings file.
    static QString lockPath();

private:
    explicit SingleInstance(std::unique_ptr<QLockFile> lock);
    std::unique_ptr<QLockFile> lock_;
};
