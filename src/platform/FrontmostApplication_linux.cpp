#include "platform/FrontmostApplication.h"

#include <QByteArray>
#include <QHash>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/X11ErrorTrap.h"

namespace {

// WM_CLASS classes (lower-cased) of the Linux builds of the browsers the
// media keys type shortcuts into, to the identifiers of their macOS builds.
// Safari and Arc have no Linux build; Chromium is not one of the browsers.
QString browserIdentifier(const QString& windowClass)
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("google-chrome"), QStringLiteral("com.google.Chrome")},
        {QStringLiteral("google-chrome-canary"), QStringLiteral("com.google.Chrome.canary")},
        {QStringLiteral("firefox"), QStringLiteral("org.mozilla.firefox")},
        {QStringLiteral("firefox-esr"), QStringLiteral("org.mozilla.firefox")},
        {QStringLiteral("microsoft-edge"), QStringLiteral("com.microsoft.edgemac")},
        {QStringLiteral("brave-browser"), QStringLiteral("com.brave.Browser")},
        {QStringLiteral("brave-browser-beta"), QStringLiteral("com.brave.Browser.beta")},
        {QStringLiteral("brave-browser-nightly"), QStringLiteral("com.brave.Browser.nightly")},
        {QStringLiteral("vivaldi-stable"), QStringLiteral("com.vivaldi.Vivaldi")},
        {QStringLiteral("opera"), QStringLiteral("com.operasoftware.Opera")},
    };
    return table.value(windowClass.toLower());
}

class X11FrontmostApplication final : public FrontmostApplication {
public:
    explicit X11FrontmostApplication(const QString& displayName)
    {
        const QByteArray name = displayName.toLocal8Bit();
        display_ = XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
        if (display_) {
            activeWindow_ = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
            wmPid_ = XInternAtom(display_, "_NET_WM_PID", False);
        }
    }
    ~X11FrontmostApplication() override
    {
        if (display_)
            XCloseDisplay(display_);
    }

    std::optional<Application> frontmost() const override
    {
        if (!display_)
            return std::nullopt;
        // The window may go away between the reads.
        X11ErrorTrap trap(display_);
        const auto window = cardinal(DefaultRootWindow(display_), activeWindow_, XA_WINDOW);
        if (!window || *window == 0)
            return std::nullopt;
        Application app;
        XClassHint hint{nullptr, nullptr};
        if (XGetClassHint(display_, Window(*window), &hint)) {
            const QString windowClass = QString::fromLocal8Bit(hint.res_class ? hint.res_class : "");
            const QString browser = browserIdentifier(windowClass);
            app.bundleId = browser.isEmpty() ? windowClass : browser;
            if (hint.res_name)
                XFree(hint.res_name);
            if (hint.res_class)
                XFree(hint.res_class);
        }
        if (const auto pid = cardinal(Window(*window), wmPid_, XA_CARDINAL))
            app.pid = qint64(*pid);
        if (trap.failedSinceLastCheck())
            return std::nullopt;
        return app;
    }

private:
    std::optional<unsigned long> cardinal(Window window, Atom property, Atom type) const
    {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, window, property, 0, 1, False, type, &actualType, &format, &count, &remaining,
                               &data)
                != Success
            || !data)
            return std::nullopt;
        std::optional<unsigned long> value;
        if (actualType == type && format == 32 && count == 1)
            value = *reinterpret_cast<unsigned long*>(data);
        XFree(data);
        return value;
    }

    Display* display_ = nullptr;
    Atom activeWindow_ = 0;
    Atom wmPid_ = 0;
};

} // namespace

std::unique_ptr<FrontmostApplication> FrontmostApplication::createX11(const QString& displayName)
{
    return std::make_unique<X11FrontmostApplication>(displayName);
}
