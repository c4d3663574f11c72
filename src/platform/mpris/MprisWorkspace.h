#pragma once

#include "platform/Workspace.h"
#include "platform/mpris/MprisPlayerDirectory.h"

#include <memory>

// The two players run while their MPRIS bus names have an owner; a change of
// owner is their launch or quit. "spotify://" and "music://" raise that
// player; other addresses go where the stand-in sends them.
class MprisWorkspace final : public Workspace {
    Q_OBJECT
public:
    explicit MprisWorkspace(std::shared_ptr<MprisPlayerDirectory> players);

    bool isRunning(const QString& bundleId) const override;
    bool open(const QUrl& url) override;

private:
    bool raise(MprisRole role);

    std::shared_ptr<MprisPlayerDirectory> players_;
    StandinWorkspace addresses_;
};
