#pragma once

#include <functional>

// The gtest entry of an executable that runs on a real X server: a private
// Xvfb for this process (each test runs in its own process, so each gets a
// fresh server), a QApplication on it with a fixed font, and every test in
// its own HOME and XDG folders. `beforeApplication` runs once the display is
// chosen and before the QApplication is made, for what the executable adds.
int runTestsOnPrivateXvfb(int argc, char** argv, const std::function<void()>& beforeApplication = {});
