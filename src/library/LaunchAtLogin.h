#pragma once

// The program's own login item. The state lives only in the system; nothing
// is stored here. GUI thread only.
class LaunchAtLogin {
public:
    LaunchAtLogin() = delete;

    // True exactly when the system reports the item as enabled.
    static bool isEnabled();
    // Registers (true) or unregisters (false) the item. A refusal is only
    // written to standard output; the next read says what the system holds.
    static void setEnabled(bool enabled);
};
