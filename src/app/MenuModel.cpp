#include "app/MenuModel.h"

#include "design/SystemSymbol.h"

#include <QAction>
#include <QFont>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace {

// QMenu reads "&" as a mnemonic marker and a tab as the start of the
// shortcut text; titles are plain text.
QString menuText(QString title)
{
    title.replace(QLatin1Char('&'), QStringLiteral("&&"));
    title.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return title;
}

QIcon symbolIcon(const QString& name)
{
    if (!SystemSymbol::exists(name))
        return {};
    constexpr int kSize = 16;
    QPixmap pixmap(kSize * 2, kSize * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    SystemSymbol::draw(painter, name, QPointF(kSize / 2.0, kSize / 2.0), 12, QFont::Normal, Qt::black);
    painter.end();
    QIcon icon(pixmap);
    icon.setIsMask(true);
    return icon;
}

void fill(QMenu& menu, const MenuModel& model)
{
    for (const MenuModelItem& item : model.items) {
        if (item.isSeparator) {
            menu.addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (item.submenu) {
            QMenu* child = menu.addMenu(menuText(item.title));
            fill(*child, *item.submenu);
            action = child->menuAction();
        } else {
            action = menu.addAction(menuText(item.title));
            action->setShortcut(item.keyEquivalent);
            QObject::connect(action, &QAction::triggered, action, [item] { item.trigger(); });
        }
        action->setEnabled(item.enabled);
        if (item.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (item.boldPointSize) {
            QFont font = action->font();
            font.setBold(true);
            font.setPointSize(*item.boldPointSize);
            action->setFont(font);
        }
        if (item.image)
            action->setIcon(symbolIcon(*item.image));
    }
}

QAction* actionFor(const QMenu& menu, const QKeySequence& key)
{
    for (QAction* action : menu.actions()) {
        if (QMenu* submenu = action->menu()) {
            if (QAction* found = actionFor(*submenu, key))
                return found;
        } else if (!action->isSeparator() && action->isEnabled() && action->shortcut() == key) {
            return action;
        }
    }
    return nullptr;
}

// An open QMenu holds the keyboard and no window shortcut reaches past it, so
// the keys its rows show would do nothing. This filter, on the menu and its
// submenus, runs the row of a pressed chord as a click on it would. Bare keys
// stay the menu's own (Space picks the highlighted row).
class KeyEquivalents : public QObject {
public:
    explicit KeyEquivalents(QMenu* top)
        : QObject(top)
        , top_(top)
    {
        top->installEventFilter(this);
        for (QMenu* submenu : top->findChildren<QMenu*>())
            submenu->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers chord =
            key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier);
        if (!(chord & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        QAction* action = actionFor(*top_, QKeySequence(QKeyCombination(chord, Qt::Key(key->key()))));
        if (!action)
            return false;
        // Closed first, as a click closes the menu before its action runs.
        for (QMenu* submenu : top_->findChildren<QMenu*>())
            submenu->hide();
        top_->hide();
        action->trigger();
        return true;
    }

private:
    QMenu* top_;
};

const MenuModelItem* findIn(const MenuModel& model, const QString& title)
{
    for (const MenuModelItem& item : model.items) {
        if (!item.isSeparator && item.title == title)
            return &item;
        if (item.submenu)
            if (const MenuModelItem* found = findIn(*item.submenu, title))
                return found;
    }
    return nullptr;
}

} // namespace

MenuModelItem MenuModelItem::separator()
{
    MenuModelItem item;
    item.isSeparator = true;
    return item;
}

MenuModelItem MenuModelItem::info(const QString& title)
{
    MenuModelItem item;
    item.title = title;
    item.enabled = false;
    return item;
}

void MenuModelItem::trigger() const
{
    if (handler)
        handler(*this);
}

std::unique_ptr<QMenu> MenuModel::toQMenu() const
{
    auto menu = std::make_unique<QMenu>(menuText(title));
    fill(*menu, *this);
    new KeyEquivalents(menu.get());
    return menu;
}

const MenuModelItem* MenuModel::find(const QString& itemTitle) const { return findIn(*this, itemTitle); }
