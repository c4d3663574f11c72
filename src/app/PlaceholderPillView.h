#pragma once

#include <QWidget>

// Stands in the status item until the pill arrives: the title on a dark pill.
class PlaceholderPillView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 180;

    explicit PlaceholderPillView(QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QString title() const { return title_; }
    QSize sizeHint() const override { return {kWidth, 28}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_ = QStringLiteral("Not Playing");
};
