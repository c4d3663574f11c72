#include "design/WindowBackdrop.h"

#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

void installLiquidGlassBackdrop(QWidget& window, QWidget* hosting)
{
    auto* layout = qobject_cast<QVBoxLayout*>(window.layout());
    if (!layout) {
        delete window.layout();
        layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    // The previous content view goes, as a replaced content view does.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* old = item->widget(); old && old != hosting) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    if (hosting) {
        layout->addWidget(hosting);
        hosting->show();
    }
    // Fills the window now, not at the next layout pass.
    layout->activate();
}

QWidget* windowContentView(const QWidget& window)
{
    QLayout* layout = window.layout();
    if (!layout || layout->count() == 0)
        return nullptr;
    return layout->itemAt(0)->widget();
}
