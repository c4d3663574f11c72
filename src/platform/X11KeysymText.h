#pragma once

#include <QString>

#include <optional>

// The character an X keysym stands for, as a key cap shows it: letters in
// upper case, a dead key as its spacing accent. Nothing for keysyms that are
// no character (arrows, function keys, modifiers). Only in src/platform.
std::optional<QString> x11KeyCapText(unsigned long keysym);
