#include "app/StatusHostingView.h"

#include "platform/StatusBar.h"

#include <QApplication>
#include <QChildEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

StatusHostingView::StatusHostingView(QWidget* rootView, QWidget* parent)
    : QWidget(parent)
    , rootView_(rootView)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (rootView) {
        layout->addWidget(rootView);
        watch(rootView);
    }
}

StatusHostingView::~StatusHostingView()
{
    if (openMenu_)
        openMenu_->deleteLater();
}

QMenu* StatusHostingView::openMenu() const { return openMenu_; }

void StatusHostingView::watch(QObject* object)
{
    // The pill and everything inside it: a press lands on the widget under
    // the pointer, and this view decides before any of them sees it.
    object->installEventFilter(this);
    if (auto* widget = qobject_cast<QWidget*>(object))
        widget->setMouseTracking(true);
    for (QObject* child : object->children())
        if (child->isWidgetType())
            watch(child);
}

bool StatusHostingView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded: {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType())
            watch(child);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        return handleMouse(watched, static_cast<QMouseEvent&>(*event));
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool StatusHostingView::handleMouse(QObject*, QMouseEvent& event)
{
    const bool press = event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonDblClick;
    if (event.button() == Qt::RightButton) {
        // Right clicks never reach the pill.
        if (press)
            rightMouseDown(event);
        return true;
    }
    if (event.type() == QEvent::MouseMove && (event.buttons() & Qt::RightButton) && !(event.buttons() & Qt::LeftButton))
        return true;

    if (dragging_) {
        dragItem(event);
        return true;
    }
    // A Super-press starts moving the item. Plain pointer movement always
    // reaches the pill (hover), and so does the release of a press the pill
    // itself received.
    const bool super = event.modifiers().testFlag(Qt::MetaModifier);
    if (super && press && event.button() == Qt::LeftButton) {
        // Outside a bar there is nothing to move; the pill still never sees it.
        dragItem(event);
        return true;
    }
    return false;
}

void StatusHostingView::rightMouseDown(QMouseEvent& event)
{
    openRightClickMenu(event);
    // A menu that pops up takes the pointer: the pill hears no more of it and
    // would keep its hover look, on a button the pointer left long ago.
    if (rootView_ && QApplication::activePopupWidget()) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(rootView_, &leave);
    }
}

void StatusHostingView::openRightClickMenu(QMouseEvent& event)
{
    if (rightClickHandler_) {
        rightClickHandler_(event);
        return;
    }
    if (!contextMenuProvider_)
        return;
    std::unique_ptr<QMenu> menu = contextMenuProvider_();
    if (!menu)
        return;
    QMenu* shown = menu.release();
    if (openMenu_)
        openMenu_->deleteLater();
    openMenu_ = shown;
    connect(shown, &QMenu::aboutToHide, shown, &QObject::deleteLater);
    shown->popup(event.globalPosition().toPoint());
}

void StatusHostingView::dragItem(QMouseEvent& event)
{
    const double x = event.globalPosition().x();
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (event.button() != Qt::LeftButton || !statusItem_)
            return;
        dragging_ = true;
        dragStartX_ = x;
        dragStartOffset_ = statusItem_->offset();
        return;
    case QEvent::MouseMove:
        if (!dragging_ || !statusItem_)
            return;
        break;
    case QEvent::MouseButtonRelease:
        if (!dragging_ || !statusItem_) {
            dragging_ = false;
            return;
        }
        dragging_ = false;
        break;
    default:
        return;
    }
    // The offset counts from the right edge of the screen: moving right shrinks it.
    const double offset = std::round(std::max(0.0, dragStartOffset_ - (x - dragStartX_)));
    // The place is stored once, when the drag ends, and only when it moved.
    if (event.type() == QEvent::MouseButtonRelease && offset != std::round(dragStartOffset_))
        statusItem_->setOffset(offset);
    else if (offset != std::round(statusItem_->offset()))
        statusItem_->moveToOffset(offset);
}
