#pragma once

// A tick felt through a trackpad or mouse. Linux desktops have no such
// performer, so the stand-in does nothing.
class HapticFeedback {
public:
    virtual ~HapticFeedback() = default;
    // The "level change" pattern, played now.
    virtual void performLevelChange() = 0;
};

class StandinHapticFeedback final : public HapticFeedback {
public:
    void performLevelChange() override {}
};
