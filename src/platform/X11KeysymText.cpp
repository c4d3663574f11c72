#include "platform/X11KeysymText.h"

#include <QHash>

#include <cstdint>

namespace {

// Keysyms of the pre-Unicode sets; generated from Xlib's keysym list.
const QHash<unsigned long, char32_t>& legacyKeysyms()
{
    static const QHash<unsigned long, char32_t> table = {
#include "platform/KeysymUnicode.inc"
    };
    return table;
}

// Layouts put dead keys where other layouts have accents (the German ´ and ^).
const QHash<unsigned long, char32_t>& deadKeys()
{
    static const QHash<unsigned long, char32_t> table = {
        {0xfe50, U'`'},      {0xfe51, U'\u00B4'}, {0xfe52, U'^'},      {0xfe53, U'~'},      {0xfe54, U'\u00AF'},
        {0xfe55, U'\u02D8'}, {0xfe56, U'\u02D9'}, {0xfe57, U'\u00A8'}, {0xfe58, U'\u02DA'}, {0xfe59, U'\u02DD'},
        {0xfe5a, U'\u02C7'}, {0xfe5b, U'\u00B8'}, {0xfe5c, U'\u02DB'},
    };
    return table;
}

} // namespace

std::optional<QString> x11KeyCapText(unsigned long keysym)
{
    char32_t codepoint = 0;
    if ((keysym >= 0x21 && keysym <= 0x7e) || (keysym >= 0xa1 && keysym <= 0xff))
        codepoint = char32_t(keysym);
    else if (keysym >= 0x01000100 && keysym <= 0x0110ffff)
        codepoint = char32_t(keysym - 0x01000000);
    else if (const auto legacy = legacyKeysyms().constFind(keysym); legacy != legacyKeysyms().cend())
        codepoint = *legacy;
    else if (const auto dead = deadKeys().constFind(keysym); dead != deadKeys().cend())
        codepoint = *dead;
    if (codepoint < 0x21 || (codepoint >= 0x7f && codepoint < 0xa1))
        return std::nullopt; // space, controls
    const QString text = QString::fromUcs4(&codepoint, 1);
    const QString upper = text.toUpper();
    // One character stays one: ß is not "SS" on a key cap.
    return upper.size() == text.size() ? upper : text;
}
