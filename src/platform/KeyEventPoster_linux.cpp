#include "platform/KeyEventPoster.h"

#include "platform/FrontmostApplication.h"

#include <QByteArray>
#include <QRegularExpression>

#include <X11/XF86keysym.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "platform/X11ErrorTrap.h"

namespace {

// The one script this poster carries out; the key is a single letter,
// digit or space.
const QRegularExpression& keystrokeScript()
{
    static const QRegularExpression pattern(QStringLiteral("\\Atell application \"System Events\"\n"
                                                           "    try\n"
                                                           "        set p to first process whose unix id is ([0-9]{1,10})\n"
                                                           "        tell p to keystroke \"([A-Za-z0-9 ])\"( using \\{shift down\\})?\n"
                                                           "        return \"OK\"\n"
                                                           "    on error errMsg\n"
                                                           "        return \"ERR: \" & errMsg\n"
                                                           "    end try\n"
                                                           "end tell\\z"));
    return pattern;
}

class X11KeyEventPoster final : public KeyEventPoster {
public:
    explicit X11KeyEventPoster(const QString& displayName)
        : frontmost_(FrontmostApplication::createX11(displayName))
    {
        const QByteArray name = displayName.toLocal8Bit();
        display_ = XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
        int event = 0;
        int error = 0;
        int major = 0;
        int minor = 0;
        if (display_ && !XTestQueryExtension(display_, &event, &error, &major, &minor)) {
            XCloseDisplay(display_);
            display_ = nullptr;
        }
    }
    ~X11KeyEventPoster() override
    {
        if (display_)
            XCloseDisplay(display_);
    }

    bool postMediaKey(MediaKey key, Phase phase) override
    {
        if (!display_)
            return false;
        const KeySym keysym = key == MediaKey::playPause ? XF86XK_AudioPlay
            : key == MediaKey::next                     ? XF86XK_AudioNext
                                                        : XF86XK_AudioPrev;
        const KeyCode code = XKeysymToKeycode(display_, keysym);
        if (code == 0)
            return false;
        X11ErrorTrap trap(display_);
        XTestFakeKeyEvent(display_, code, phase == Phase::down ? True : False, CurrentTime);
        return !trap.failedSinceLastCheck();
    }

    std::optional<QString> runKeystrokeScript(const QString& source) override
    {
        const QRegularExpressionMatch match = keystrokeScript().match(source);
        if (!match.hasMatch())
            return std::nullopt;
        bool ok = false;
        const qint64 pid = match.captured(1).toLongLong(&ok);
        if (!ok || pid <= 0)
            return QStringLiteral("ERR: no such process");
        const QChar character = match.captured(2).at(0);
        const bool shift = !match.captured(3).isEmpty() || character.isUpper();
        if (!display_)
            return QStringLiteral("ERR: no display");
        // XTest types into whatever has the focus, so the process must own
        // the active window.
        const auto front = frontmost_->frontmost();
        if (!front || front->pid != pid)
            return QStringLiteral("ERR: process %1 is not frontmost").arg(pid);
        const KeySym keysym = character == QLatin1Char(' ') ? KeySym(XK_space)
                                                            : XStringToKeysym(QByteArray(1, character.toLower().toLatin1()).constData());
        const KeyCode code = keysym == NoSymbol ? 0 : XKeysymToKeycode(display_, keysym);
        const KeyCode shiftCode = XKeysymToKeycode(display_, XK_Shift_L);
        if (code == 0 || (shift && shiftCode == 0))
            return QStringLiteral("ERR: key not on the keyboard");
        X11ErrorTrap trap(display_);
        if (shift)
            XTestFakeKeyEvent(display_, shiftCode, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        if (shift)
            XTestFakeKeyEvent(display_, shiftCode, False, CurrentTime);
        if (trap.failedSinceLastCheck())
            return QStringLiteral("ERR: keystroke refused");
        return QStringLiteral("OK");
    }

private:
    std::unique_ptr<FrontmostApplication> frontmost_;
    Display* display_ = nullptr;
};

} // namespace

std::unique_ptr<KeyEventPoster> KeyEventPoster::createX11(const QString& displayName)
{
    return std::make_unique<X11KeyEventPoster>(displayName);
}
