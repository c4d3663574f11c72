#pragma once

#include "platform/StatusBar.h"

#include <QList>

#include <vector>

// Items are plain, unshown widgets; the test reads length, offset and view.
class FakeStatusItem final : public StatusItem {
    Q_OBJECT
public:
    explicit FakeStatusItem(QString name)
        : name_(std::move(name))
    {}
    ~FakeStatusItem() override { delete view_.data(); }

    QString autosaveName() const override { return name_; }
    void setView(QWidget* view) override;
    QWidget* view() const override { return view_; }
    void setLength(double length) override;
    double length() const override { return length_; }
    double offset() const override { return offset_; }
    void setOffset(double offset) override
    {
        offset_ = offset;
        storedOffsets.append(offset);
    }
    void moveToOffset(double offset) override { offset_ = offset; }
    QRect screenRect() const override
    {
        return QRect(1280 - int(offset_ + length_), 0, int(length_), StatusBar::kThickness);
    }

    // Every place remembered, in order.
    QList<double> storedOffsets;

private:
    QString name_;
    QPointer<QWidget> view_;
    double length_ = 0;
    double offset_ = 0;
};

class FakeStatusBar final : public StatusBar {
public:
    StatusItem* addItem(const QString& autosaveName) override;
    void removeItem(StatusItem* item) override;
    FakeStatusItem* item(int index = 0) const
    {
        return index < int(items.size()) ? items[size_t(index)].get() : nullptr;
    }

    std::vector<std::unique_ptr<FakeStatusItem>> items;
};
