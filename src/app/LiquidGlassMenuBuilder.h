#pragma once

#include "panels/OrvellaMenuItem.h"

#include <vector>

class AppDelegate;

// The glass menu's rows, rebuilt from the current state every time the panel
// draws. Handlers that need the delegate hold it weakly.
class LiquidGlassMenuBuilder {
public:
    static std::vector<OrvellaMenuItem> build(AppDelegate& delegate);
};
