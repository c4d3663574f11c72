#pragma once

#include <QKeySequence>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;
struct MenuModel;

// One row of a context menu as data: what it shows, what it carries for its
// action, and whether it opens a submenu. Titles are plain text.
struct MenuModelItem {
    using Handler = std::function<void(const MenuModelItem& sender)>;

    bool isSeparator = false;
    QString title;
    // Bold at this point size when set.
    std::optional<int> boldPointSize;
    std::optional<QString> image; // a symbol name
    QKeySequence keyEquivalent;
    bool enabled = true;
    bool checked = false;
    qint64 tag = 0;
    QVariant representedObject;
    // The action's name, for reading the menu; the handler carries it out.
    QString action;
    Handler handler;
    std::shared_ptr<MenuModel> submenu;

    static MenuModelItem separator();
    // A disabled row without an action.
    static MenuModelItem info(const QString& title);

    // Sends the action, with this item as the sender; nothing without one.
    void trigger() const;
};

struct MenuModel {
    QString title;
    std::vector<MenuModelItem> items;

    // A new QMenu showing this model; its rows trigger the model's items.
    std::unique_ptr<QMenu> toQMenu() const;
    // The first item with this title, also inside submenus.
    const MenuModelItem* find(const QString& itemTitle) const;
};
