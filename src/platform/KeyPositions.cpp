#include "platform/KeyPositions.h"

#include <array>
#include <utility>

namespace {

// Virtual key code and Linux input event code of the same position.
constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 100> kPositions = {{
    {0, 30},
    {1, 31},
    {2, 32},
    {3, 33},
    {4, 35},
    {5, 34},
    {6, 44},
    {7, 45},
    {8, 46},
    {9, 47},
    {10, 86}, // the extra key beside left Shift on ISO keyboards
    {11, 48},
    {12, 16},
    {13, 17},
    {14, 18},
    {15, 19},
    {16, 21},
    {17, 20},
    {18, 2},
    {19, 3},
    {20, 4},
    {21, 5},
    {22, 7},
    {23, 6},
    {24, 13},
    {25, 10},
    {26, 8},
    {27, 12},
    {28, 9},
    {29, 11},
    {30, 27},
    {31, 24},
    {32, 22},
    {33, 26},
    {34, 23},
    {35, 25},
    {36, 28},
    {37, 38},
    {38, 36},
    {39, 40},
    {40, 37},
    {41, 39},
    {42, 43},
    {43, 51},
    {44, 53},
    {45, 49},
    {46, 50},
    {47, 52},
    {48, 15},
    {49, 57},
    {50, 41},
    {51, 14},
    {53, 1},
    // Keypad.
    {65, 83},
    {67, 55},
    {69, 78},
    {75, 98},
    {76, 96},
    {78, 74},
    {81, 117},
    {82, 82},
    {83, 79},
    {84, 80},
    {85, 81},
    {86, 75},
    {87, 76},
    {88, 77},
    {89, 71},
    {91, 72},
    {92, 73},
    // Function keys.
    {122, 59},
    {120, 60},
    {99, 61},
    {118, 62},
    {96, 63},
    {97, 64},
    {98, 65},
    {100, 66},
    {101, 67},
    {109, 68},
    {103, 87},
    {111, 88},
    {105, 183},
    {107, 184},
    {113, 185},
    {106, 186},
    {64, 187},
    {79, 188},
    {80, 189},
    {90, 190},
    // Navigation; Help is where PC keyboards have Insert.
    {114, 110},
    {115, 102},
    {116, 104},
    {117, 111},
    {119, 107},
    {121, 109},
    {123, 105},
    {124, 106},
    {125, 108},
    {126, 103},
}};

constexpr std::uint32_t kEvdevToX11 = 8;

} // namespace

namespace KeyPositions {

std::optional<std::uint32_t> virtualKeyCode(std::uint32_t x11Keycode)
{
    for (const auto& [code, evdev] : kPositions)
        if (evdev + kEvdevToX11 == x11Keycode)
            return code;
    return std::nullopt;
}

std::optional<std::uint32_t> x11Keycode(std::uint32_t virtualKeyCode)
{
    for (const auto& [code, evdev] : kPositions)
        if (code == virtualKeyCode)
            return evdev + kEvdevToX11;
    return std::nullopt;
}

} // namespace KeyPositions
