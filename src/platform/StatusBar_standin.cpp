#include "platform/StatusBar.h"

#include <QPointer>
#include <QWidget>

namespace {

class StandinStatusItem final : public StatusItem {
public:
    explicit StandinStatusItem(QString name)
        : name_(std::move(name))
    {}
    ~StandinStatusItem() override { delete view_.data(); }

    QString autosaveName() const override { return name_; }
    void setView(QWidget* view) override
    {
        delete view_.data();
        view_ = view;
        resizeView();
    }
    QWidget* view() const override { return view_; }
    void setLength(double length) override
    {
        length_ = length;
        resizeView();
    }
    double length() const override { return length_; }
    double offset() const override { return offset_; }
    void setOffset(double offset) override { offset_ = offset; }
    void moveToOffset(double offset) override { offset_ = offset; }
    QRect screenRect() const override { return {}; }

private:
    void resizeView()
    {
        if (view_)
            view_->resize(int(length_), StatusBar::kThickness);
    }

    QString name_;
    QPointer<QWidget> view_;
    double length_ = 0;
    double offset_ = 0;
};

} // namespace

StandinStatusBar::StandinStatusBar() = default;
StandinStatusBar::~StandinStatusBar() = default;

StatusItem* StandinStatusBar::addItem(const QString& autosaveName)
{
    items_.push_back(std::make_unique<StandinStatusItem>(autosaveName));
    return items_.back().get();
}

void StandinStatusBar::removeItem(StatusItem* item)
{
    std::erase_if(items_, [item](const auto& owned) { return owned.get() == item; });
}
