#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class UserDefaults;

// One item in the status bar: a fixed-height slot holding a view.
class StatusItem : public QObject {
    Q_OBJECT
public:
    ~StatusItem() override = default;

    virtual QString autosaveName() const = 0;
    // The item takes ownership of the view and sizes it to the slot.
    virtual void setView(QWidget* view) = 0;
    virtual QWidget* view() const = 0;
    virtual void setLength(double length) = 0;
    virtual double length() const = 0;
    // Distance of the item's right edge from the screen's right edge; kept
    // under the autosave name.
    virtual double offset() const = 0;
    // Moves the item and remembers the place.
    virtual void setOffset(double offset) = 0;
    // Moves the item without remembering the place (while it is dragged).
    virtual void moveToOffset(double offset) = 0;
    // Where the item is on screen, for anchoring panels.
    virtual QRect screenRect() const = 0;
};

class StatusBar {
public:
    static constexpr int kThickness = 28;

    virtual ~StatusBar() = default;
    // The bar owns its items; they live until removed or the bar goes.
    virtual StatusItem* addItem(const QString& autosaveName) = 0;
    virtual void removeItem(StatusItem* item) = 0;
};

// Where no bar can be docked: the items hold their views unshown and keep
// their places in memory only.
class StandinStatusBar final : public StatusBar {
public:
    StandinStatusBar();
    ~StandinStatusBar() override;
    StatusItem* addItem(const QString& autosaveName) override;
    void removeItem(StatusItem* item) override;

private:
    std::vector<std::unique_ptr<StatusItem>> items_;
};

class PanelWatch;

// A docked, frameless, always-on-top window per item at the top edge of the
// primary screen, laid from the right. On X11 it is a dock with a strut that
// reserves the band from the screen's top to its bottom edge, and it sits
// below the panels that other programs dock at the top over its columns,
// following them as they come, change and go.
class DesktopStatusBar final : public StatusBar {
public:
    explicit DesktopStatusBar(UserDefaults& defaults);
    ~DesktopStatusBar() override;

    // Where an item's place, its offset from the right edge, is kept when a
    // drag ends.
    static QString offsetKey(const QString& autosaveName);

    StatusItem* addItem(const QString& autosaveName) override;
    void removeItem(StatusItem* item) override;

private:
    void placeItems();

    UserDefaults& defaults_;
    std::unique_ptr<PanelWatch> panels_;
    std::vector<std::unique_ptr<StatusItem>> items_;
};
