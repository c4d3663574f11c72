#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QKeyEvent;

// Sees the key presses this application receives before its windows and
// their shortcuts handle them. A key the monitor claims is swallowed whole:
// no window shortcut fires on it and no widget receives it. Presses of a
// modifier alone are never shown to it. GUI thread only.
class KeyMonitor final : public QObject {
public:
    struct Handler {
        // Whether the monitor takes this press (asked first, also when a
        // window shortcut would fire on it).
        std::function<bool(const QKeyEvent&)> claims;
        // A claimed press; may destroy the monitor.
        std::function<void(const QKeyEvent&)> take;
    };

    // Installed until the returned token goes.
    static std::unique_ptr<KeyMonitor> install(Handler handler);
    ~KeyMonitor() override;

    // How many monitors are installed in this process.
    static int installedCount();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit KeyMonitor(Handler handler);

    Handler handler_;
};
