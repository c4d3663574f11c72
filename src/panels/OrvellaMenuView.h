#pragma once

#include "panels/OrvellaMenuItem.h"

#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

// The glass menu's content: builds its rows once per change of its state
// (opening, hover, press, expansion, a change of an owner it observes) and
// paints them as built; highlights the row under the pointer, opens
// submenus inline and runs taps. Rows are named by position ("7", "7/2").
class OrvellaMenuView : public QWidget {
    Q_OBJECT
public:
    using ItemsProvider = std::function<std::vector<OrvellaMenuItem>()>;

    static constexpr double kWidth = 300;
    static constexpr double kPadding = 6;
    static constexpr double kRowSpacing = 1;
    static constexpr double kTapSlopX = 40;
    static constexpr double kTapSlopY = 30;

    OrvellaMenuView(ItemsProvider itemsProvider, std::function<void()> dismiss,
                    std::function<void(QSizeF)> onSizeChange, QWidget* parent = nullptr);

    const std::optional<QString>& hoveredKey() const { return hoveredKey_; }
    const std::optional<QString>& pressedKey() const { return pressedKey_; }
    const std::optional<QString>& expandedKey() const { return expandedKey_; }

    // Builds the rows from a fresh list, fits the widget and reports the size.
    void refresh();
    QSizeF measuredSize() const { return measured_; }
    // The laid-out row with this key, if it is on screen.
    std::optional<QRectF> rowRect(const QString& key) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private Q_SLOTS:
    void observedChanged();

private:
    struct Row {
        QString key;
        int depth = 0;
        QRectF rect;
        OrvellaMenuItem item;
        bool interactive = false;
    };

    void observe(QObject& object);
    std::vector<Row> layoutRows(const std::vector<OrvellaMenuItem>& items) const;
    void layoutList(const std::vector<OrvellaMenuItem>& items, const QString& parentKey, int depth, double indent,
                    double& y, std::vector<Row>& out) const;
    void apply(std::vector<Row> rows);
    void reportSize();
    const Row* interactiveRowAt(QPointF point) const;
    void setHovered(const Row* row);
    void tap(const Row& row);
    void paintBackground(QPainter& painter) const;
    void paintRow(QPainter& painter, const Row& row) const;

    ItemsProvider itemsProvider_;
    std::function<void()> dismiss_;
    std::function<void(QSizeF)> onSizeChange_;
    std::optional<QString> hoveredKey_;
    std::optional<QString> pressedKey_;
    std::optional<QString> expandedKey_;

    std::vector<Row> rows_;
    QSizeF measured_;
    bool reported_ = false;
    QSizeF lastReported_;
    std::optional<QPointF> pressOrigin_;
    // The row a press in progress started on; pressedKey_ is its look.
    std::optional<QString> pressKey_;
};
