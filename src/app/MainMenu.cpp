#include "app/MainMenu.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QWidget>

namespace {

QList<QAction*> leafActions(const QMenu& menu)
{
    QList<QAction*> found;
    for (QAction* action : menu.actions()) {
        if (QMenu* submenu = action->menu())
            found += leafActions(*submenu);
        else if (!action->isSeparator())
            found.append(action);
    }
    return found;
}

bool takesMainMenu(const QWidget* widget)
{
    if (!widget->isWindow() || qobject_cast<const QMenu*>(widget))
        return false;
    const Qt::WindowType type = widget->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop;
}

} // namespace

MainMenu::MainMenu(std::unique_ptr<QMenu> menu, QObject* parent)
    : QObject(parent)
    , menu_(std::move(menu))
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (takesMainMenu(window))
            attach(window);
    qApp->installEventFilter(this);
}

// The actions leave every window as the menu deletes them.
MainMenu::~MainMenu() { qApp->removeEventFilter(this); }

QAction* MainMenu::action(const QString& title) const
{
    for (QAction* action : leafActions(*menu_))
        if (action->text() == title)
            return action;
    return nullptr;
}

bool MainMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (takesMainMenu(widget))
            attach(widget);
    }
    return QObject::eventFilter(watched, event);
}

void MainMenu::attach(QWidget* window) const
{
    // Adding an action a window already has changes nothing.
    window->addActions(leafActions(*menu_));
}
