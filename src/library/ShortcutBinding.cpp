#include "library/ShortcutBinding.h"

#include "platform/AppContext.h"
#include "platform/GlobalHotKeys.h"
#include "platform/KeyPositions.h"

#include <QHash>
#include <QKeyEvent>

namespace {

const QHash<std::uint32_t, QString>& keyNames()
{
    static const QHash<std::uint32_t, QString> names = {
        {0, QStringLiteral("A")},        {1, QStringLiteral("S")},        {2, QStringLiteral("D")},
        {3, QStringLiteral("F")},        {4, QStringLiteral("H")},        {5, QStringLiteral("G")},
        {6, QStringLiteral("Z")},        {7, QStringLiteral("X")},        {8, QStringLiteral("C")},
        {9, QStringLiteral("V")},        {11, QStringLiteral("B")},       {12, QStringLiteral("Q")},
        {13, QStringLiteral("W")},       {14, QStringLiteral("E")},       {15, QStringLiteral("R")},
        {16, QStringLiteral("Y")},       {17, QStringLiteral("T")},       {18, QStringLiteral("1")},
        {19, QStringLiteral("2")},       {20, QStringLiteral("3")},       {21, QStringLiteral("4")},
        {22, QStringLiteral("6")},       {23, QStringLiteral("5")},       {24, QStringLiteral("=")},
        {25, QStringLiteral("9")},       {26, QStringLiteral("7")},       {27, QStringLiteral("-")},
        {28, QStringLiteral("8")},       {29, QStringLiteral("0")},       {30, QStringLiteral("]")},
        {31, QStringLiteral("O")},       {32, QStringLiteral("U")},       {33, QStringLiteral("[")},
        {34, QStringLiteral("I")},       {35, QStringLiteral("P")},       {36, QStringLiteral("\u21A9")},
        {37, QStringLiteral("L")},       {38, QStringLiteral("J")},       {39, QStringLiteral("'")},
        {40, QStringLiteral("K")},       {41, QStringLiteral(";")},       {42, QStringLiteral("\\")},
        {43, QStringLiteral(",")},       {44, QStringLiteral("/")},       {45, QStringLiteral("N")},
        {46, QStringLiteral("M")},       {47, QStringLiteral(".")},       {48, QStringLiteral("\u21E5")},
        {49, QStringLiteral("Space")},   {50, QStringLiteral("`")},       {51, QStringLiteral("\u232B")},
        {53, QStringLiteral("\u238B")},  {96, QStringLiteral("F5")},      {97, QStringLiteral("F6")},
        {98, QStringLiteral("F7")},      {99, QStringLiteral("F3")},      {100, QStringLiteral("F8")},
        {101, QStringLiteral("F9")},     {103, QStringLiteral("F11")},    {109, QStringLiteral("F10")},
        {111, QStringLiteral("F12")},    {115, QStringLiteral("\u2196")}, {116, QStringLiteral("\u21DE")},
        {117, QStringLiteral("\u2326")}, {118, QStringLiteral("F4")},     {119, QStringLiteral("\u2198")},
        {120, QStringLiteral("F2")},     {121, QStringLiteral("\u21DF")}, {122, QStringLiteral("F1")},
        {123, QStringLiteral("\u2190")}, {124, QStringLiteral("\u2192")}, {125, QStringLiteral("\u2193")},
        {126, QStringLiteral("\u2191")},
    };
    return names;
}

// Qt's key to the virtual key code of the same position on a US keyboard;
// shifted punctuation comes as its own Qt key.
std::optional<std::uint32_t> virtualKeyCode(int key, bool keypad)
{
    static const QHash<int, std::uint32_t> keypadCodes = {
        {Qt::Key_Period, 65}, {Qt::Key_Asterisk, 67}, {Qt::Key_Plus, 69}, {Qt::Key_Slash, 75}, {Qt::Key_Enter, 76},
        {Qt::Key_Minus, 78},  {Qt::Key_Equal, 81},    {Qt::Key_0, 82},    {Qt::Key_1, 83},     {Qt::Key_2, 84},
        {Qt::Key_3, 85},      {Qt::Key_4, 86},        {Qt::Key_5, 87},    {Qt::Key_6, 88},     {Qt::Key_7, 89},
        {Qt::Key_8, 91},      {Qt::Key_9, 92},
    };
    static const QHash<int, std::uint32_t> codes = {
        {Qt::Key_A, 0},
        {Qt::Key_S, 1},
        {Qt::Key_D, 2},
        {Qt::Key_F, 3},
        {Qt::Key_H, 4},
        {Qt::Key_G, 5},
        {Qt::Key_Z, 6},
        {Qt::Key_X, 7},
        {Qt::Key_C, 8},
        {Qt::Key_V, 9},
        {Qt::Key_B, 11},
        {Qt::Key_Q, 12},
        {Qt::Key_W, 13},
        {Qt::Key_E, 14},
        {Qt::Key_R, 15},
        {Qt::Key_Y, 16},
        {Qt::Key_T, 17},
        {Qt::Key_1, 18},
        {Qt::Key_Exclam, 18},
        {Qt::Key_2, 19},
        {Qt::Key_At, 19},
        {Qt::Key_3, 20},
        {Qt::Key_NumberSign, 20},
        {Qt::Key_4, 21},
        {Qt::Key_Dollar, 21},
        {Qt::Key_6, 22},
        {Qt::Key_AsciiCircum, 22},
        {Qt::Key_5, 23},
        {Qt::Key_Percent, 23},
        {Qt::Key_Equal, 24},
        {Qt::Key_Plus, 24},
        {Qt::Key_9, 25},
        {Qt::Key_ParenLeft, 25},
        {Qt::Key_7, 26},
        {Qt::Key_Ampersand, 26},
        {Qt::Key_Minus, 27},
        {Qt::Key_Underscore, 27},
        {Qt::Key_8, 28},
        {Qt::Key_Asterisk, 28},
        {Qt::Key_0, 29},
        {Qt::Key_ParenRight, 29},
        {Qt::Key_BracketRight, 30},
        {Qt::Key_BraceRight, 30},
        {Qt::Key_O, 31},
        {Qt::Key_U, 32},
        {Qt::Key_BracketLeft, 33},
        {Qt::Key_BraceLeft, 33},
        {Qt::Key_I, 34},
        {Qt::Key_P, 35},
        {Qt::Key_Return, 36},
        {Qt::Key_L, 37},
        {Qt::Key_J, 38},
        {Qt::Key_Apostrophe, 39},
        {Qt::Key_QuoteDbl, 39},
        {Qt::Key_K, 40},
        {Qt::Key_Semicolon, 41},
        {Qt::Key_Colon, 41},
        {Qt::Key_Backslash, 42},
        {Qt::Key_Bar, 42},
        {Qt::Key_Comma, 43},
        {Qt::Key_Less, 43},
        {Qt::Key_Slash, 44},
        {Qt::Key_Question, 44},
        {Qt::Key_N, 45},
        {Qt::Key_M, 46},
        {Qt::Key_Period, 47},
        {Qt::Key_Greater, 47},
        {Qt::Key_Tab, 48},
        {Qt::Key_Backtab, 48},
        {Qt::Key_Space, 49},
        {Qt::Key_QuoteLeft, 50},
        {Qt::Key_AsciiTilde, 50},
        {Qt::Key_Backspace, 51},
        {Qt::Key_Escape, 53},
        {Qt::Key_Enter, 76},
        {Qt::Key_F17, 64},
        {Qt::Key_F18, 79},
        {Qt::Key_F19, 80},
        {Qt::Key_F20, 90},
        {Qt::Key_F5, 96},
        {Qt::Key_F6, 97},
        {Qt::Key_F7, 98},
        {Qt::Key_F3, 99},
        {Qt::Key_F8, 100},
        {Qt::Key_F9, 101},
        {Qt::Key_F11, 103},
        {Qt::Key_F13, 105},
        {Qt::Key_F16, 106},
        {Qt::Key_F14, 107},
        {Qt::Key_F10, 109},
        {Qt::Key_F12, 111},
        {Qt::Key_F15, 113},
        {Qt::Key_Insert, 114},
        {Qt::Key_Help, 114},
        {Qt::Key_Home, 115},
        {Qt::Key_PageUp, 116},
        {Qt::Key_Delete, 117},
        {Qt::Key_F4, 118},
        {Qt::Key_End, 119},
        {Qt::Key_F2, 120},
        {Qt::Key_PageDown, 121},
        {Qt::Key_F1, 122},
        {Qt::Key_Left, 123},
        {Qt::Key_Right, 124},
        {Qt::Key_Down, 125},
        {Qt::Key_Up, 126},
    };
    if (keypad) {
        const auto found = keypadCodes.constFind(key);
        if (found != keypadCodes.cend())
            return *found;
    }
    const auto found = codes.constFind(key);
    if (found == codes.cend())
        return std::nullopt;
    return *found;
}

// Keys that carry a character, whose name follows the keyboard layout: the
// letters, digits and punctuation, and the extra key of ISO keyboards.
bool printsACharacter(std::uint32_t keyCode)
{
    return keyCode <= 50 && keyCode != 36 && keyCode != 48 && keyCode != 49;
}

std::optional<QString> layoutLabel(std::uint32_t keyCode)
{
    if (!printsACharacter(keyCode) || !AppContext::exists())
        return std::nullopt;
    return AppContext::current().platform().globalHotKeys->keyLabel(keyCode);
}

} // namespace

std::optional<ShortcutBinding> ShortcutBinding::from(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers flags = event.modifiers();
    std::uint32_t mask = 0;
    if (flags & Qt::MetaModifier)
        mask |= kCommand;
    if (flags & Qt::ShiftModifier)
        mask |= kShift;
    if (flags & Qt::AltModifier)
        mask |= kOption;
    if (flags & Qt::ControlModifier)
        mask |= kControl;
    if (mask == 0)
        return std::nullopt;
    const auto code = keyCodeOf(event);
    if (!code)
        return std::nullopt;
    return ShortcutBinding(*code, mask);
}

std::optional<std::uint32_t> ShortcutBinding::keyCodeOf(const QKeyEvent& event)
{
    // By position where the event tells which key it was, so every layout
    // records the same key (a Cyrillic letter, a German Shift+2).
    if (event.nativeScanCode() != 0)
        return KeyPositions::virtualKeyCode(event.nativeScanCode());
    return virtualKeyCode(event.key(), event.modifiers() & Qt::KeypadModifier);
}

QString ShortcutBinding::displayString() const
{
    QString text;
    if (modifiers & kControl)
        text += QChar(0x2303);
    if (modifiers & kOption)
        text += QChar(0x2325);
    if (modifiers & kShift)
        text += QChar(0x21E7);
    if (modifiers & kCommand)
        text += QChar(0x2318);
    if (!text.isEmpty())
        text += QLatin1Char(' ');
    return text + layoutLabel(keyCode).value_or(keyName(keyCode));
}

QString ShortcutBinding::keyName(std::uint32_t keyCode)
{
    const auto found = keyNames().constFind(keyCode);
    if (found != keyNames().cend())
        return *found;
    return QStringLiteral("Key(%1)").arg(keyCode);
}
