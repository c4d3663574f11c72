#include "platform/KeyMonitor.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {

int installed = 0;

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

} // namespace

std::unique_ptr<KeyMonitor> KeyMonitor::install(Handler handler)
{
    if (!QCoreApplication::instance())
        return nullptr;
    return std::unique_ptr<KeyMonitor>(new KeyMonitor(std::move(handler)));
}

KeyMonitor::KeyMonitor(Handler handler)
    : handler_(std::move(handler))
{
    QCoreApplication::instance()->installEventFilter(this);
    ++installed;
}

KeyMonitor::~KeyMonitor()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    --installed;
}

int KeyMonitor::installedCount() { return installed; }

bool KeyMonitor::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (isModifierKey(key->key()) || !handler_.claims || !handler_.claims(*key))
        return false;
    // Accepted, the override keeps window shortcuts from firing; the press
    // that follows is then taken here.
    key->accept();
    if (type == QEvent::KeyPress && handler_.take) {
        // The handler may end this monitor; nothing of it is touched after.
        const auto take = handler_.take;
        take(*key);
    }
    return true;
}
