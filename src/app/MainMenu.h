#pragma once

#include <QObject>

#include <memory>

class QAction;
class QMenu;
class QWidget;

// The application's main menu without a visible bar: every action of the
// menu and its submenus is attached to each window of the program as it is
// shown, so the shortcuts work wherever the program has the keyboard.
// Popups (context menus) are left alone.
class MainMenu : public QObject {
    Q_OBJECT
public:
    explicit MainMenu(std::unique_ptr<QMenu> menu, QObject* parent = nullptr);
    ~MainMenu() override;

    QMenu& menu() const { return *menu_; }
    // The action with this title anywhere in the menu, or none.
    QAction* action(const QString& title) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach(QWidget* window) const;

    std::unique_ptr<QMenu> menu_;
};
