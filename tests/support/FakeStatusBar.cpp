#include "support/FakeStatusBar.h"

void FakeStatusItem::setView(QWidget* view)
{
    delete view_.data();
    view_ = view;
    if (view)
        view->resize(int(length_), StatusBar::kThickness);
}

void FakeStatusItem::setLength(double length)
{
    length_ = length;
    if (view_)
        view_->resize(int(length_), StatusBar::kThickness);
}

StatusItem* FakeStatusBar::addItem(const QString& autosaveName)
{
    items.push_back(std::make_unique<FakeStatusItem>(autosaveName));
    return items.back().get();
}

void FakeStatusBar::removeItem(StatusItem* item)
{
    std::erase_if(items, [item](const auto& owned) { return owned.get() == item; });
}
