#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QMenu;
class QMouseEvent;
class StatusItem;

// The view the status item shows: it hosts the pill and adds what the bar
// needs. It follows the pointer at all times (also while another program is
// in front), so hover looks and the first click work; it turns a right click
// into the program's menu; and a press with Super held drags the item along
// the bar instead of reaching the pill, remembering the new place.
class StatusHostingView : public QWidget {
    Q_OBJECT
public:
    using ContextMenuProvider = std::function<std::unique_ptr<QMenu>()>;
    using RightClickHandler = std::function<void(QMouseEvent& event)>;

    // Takes ownership of the root view and lets it fill the host.
    explicit StatusHostingView(QWidget* rootView, QWidget* parent = nullptr);
    ~StatusHostingView() override;

    QWidget* rootView() const { return rootView_; }

    // Makes the menu for a right click when no handler is set; the view pops
    // it up and disposes of it once it closes.
    void setContextMenuProvider(ContextMenuProvider provider) { contextMenuProvider_ = std::move(provider); }
    // Called on a right press, before and instead of the provider.
    void setRightClickHandler(RightClickHandler handler) { rightClickHandler_ = std::move(handler); }
    // The item a Super-drag moves.
    void setStatusItem(StatusItem* item) { statusItem_ = item; }

    bool isDraggingItem() const { return dragging_; }
    // The menu on screen from the provider, if any.
    QMenu* openMenu() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);
    // True when the event was taken from the pill.
    bool handleMouse(QObject* watched, QMouseEvent& event);
    void rightMouseDown(QMouseEvent& event);
    void openRightClickMenu(QMouseEvent& event);
    void dragItem(QMouseEvent& event);

    QPointer<QWidget> rootView_;
    ContextMenuProvider contextMenuProvider_;
    RightClickHandler rightClickHandler_;
    StatusItem* statusItem_ = nullptr;
    QPointer<QMenu> openMenu_;

    bool dragging_ = false;
    double dragStartX_ = 0;
    double dragStartOffset_ = 0;
};
