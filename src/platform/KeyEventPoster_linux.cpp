#include "platform/KeyEventPoster.h"

#include "platform/FrontmostApplication.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>

#include <deque>
#include <vector>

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
        // Typed while Super or Shift of the hot key are still down, a media
        // key would reach its listeners as a different chord; it waits for
        // them, in order behind what already waits.
        if (pending_.empty())
            waitingSince_.start();
        pending_.push_back({code, phase == Phase::down});
        flushWhenModifiersAreUp();
        return true;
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
        // The keystroke is answered at once, so modifiers still held from a
        // hot key are let go of rather than waited for.
        releaseHeldModifiers();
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
    static constexpr int kModifierWaitMs = 1000;
    static constexpr int kPollMs = 10;

    struct Pending {
        KeyCode code;
        bool down;
    };

    // Keys of Shift, Ctrl, Alt, Super and the like that are down now; the
    // lock keys do not count.
    std::vector<KeyCode> heldModifiers() const
    {
        std::vector<KeyCode> held;
        char keys[32] = {};
        XQueryKeymap(display_, keys);
        XModifierKeymap* map = XGetModifierMapping(display_);
        if (!map)
            return held;
        const KeyCode numLock = XKeysymToKeycode(display_, XK_Num_Lock);
        for (int index = 0; index < 8; ++index) {
            if (index == LockMapIndex)
                continue;
            for (int k = 0; k < map->max_keypermod; ++k) {
                const KeyCode code = map->modifiermap[index * map->max_keypermod + k];
                if (code != 0 && code != numLock && (keys[code / 8] & (1 << (code % 8))))
                    held.push_back(code);
            }
        }
        XFreeModifiermap(map);
        return held;
    }

    void releaseHeldModifiers()
    {
        for (const KeyCode code : heldModifiers())
            XTestFakeKeyEvent(display_, code, False, CurrentTime);
    }

    void flushWhenModifiersAreUp()
    {
        if (pending_.empty())
            return;
        if (!heldModifiers().empty()) {
            if (waitingSince_.elapsed() < kModifierWaitMs) {
                if (!retry_) {
                    retry_ = std::make_unique<QTimer>();
                    retry_->setSingleShot(true);
                    retry_->setInterval(kPollMs);
                    QObject::connect(retry_.get(), &QTimer::timeout, retry_.get(),
                                     [this] { flushWhenModifiersAreUp(); });
                }
                retry_->start();
                return;
            }
            // Held for long: let go of them on the server's side instead.
            releaseHeldModifiers();
        }
        X11ErrorTrap trap(display_);
        for (const Pending& key : pending_)
            XTestFakeKeyEvent(display_, key.code, key.down ? True : False, CurrentTime);
        pending_.clear();
        trap.failedSinceLastCheck();
    }

    std::unique_ptr<FrontmostApplication> frontmost_;
    Display* display_ = nullptr;
    std::deque<Pending> pending_;
    QElapsedTimer waitingSince_;
    std::unique_ptr<QTimer> retry_;
};

} // namespace

std::unique_ptr<KeyEventPoster> KeyEventPoster::createX11(const QString& displayName)
{
    return std::make_unique<X11KeyEventPoster>(displayName);
}
