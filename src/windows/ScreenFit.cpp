#include "windows/ScreenFit.h"

#include "design/OrvellaColor.h"

#include "design/WindowBackdrop.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

namespace {

QMargins frameOf(const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    const QMargins known(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                         frame.bottom() - inner.bottom());
    if (known.top() > 0)
        return known;
    return QMargins(known.left(), ScreenFit::kAssumedTitleBar, known.right(), known.bottom());
}

} // namespace

QSize ScreenFit::windowSize(QSize content, QSize available, QMargins frame)
{
    const int roomWidth = std::max(kMinimumEdge, available.width() - frame.left() - frame.right());
    const int roomHeight = std::max(kMinimumEdge, available.height() - frame.top() - frame.bottom());
    bool vertical = content.height() > roomHeight;
    bool horizontal = content.width() + (vertical ? kScrollBarExtent : 0) > roomWidth;
    if (horizontal && !vertical)
        vertical = content.height() + kScrollBarExtent > roomHeight;
    const int width = std::min(content.width() + (vertical ? kScrollBarExtent : 0), roomWidth);
    const int height = std::min(content.height() + (horizontal ? kScrollBarExtent : 0), roomHeight);
    return QSize(width, height);
}

QScrollArea* ScreenFit::install(QWidget& window, QWidget* content)
{
    auto* area = new QScrollArea;
    area->setObjectName(QStringLiteral("screenFit"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(false);
    area->setAlignment(Qt::AlignCenter);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The window's own dark base shows around the content, and the bars are
    // thin and light on it rather than the style's grey troughs.
    area->setStyleSheet(
        QStringLiteral(
            "QScrollArea#screenFit, QScrollArea#screenFit > QWidget#qt_scrollarea_viewport { background: transparent; }"
            "QScrollArea#screenFit QScrollBar { background: transparent; border: none; width: %1px; height: %1px; }"
            "QScrollArea#screenFit QScrollBar::handle { background: rgba(255,255,255,0.22); border-radius: 3px;"
            " min-height: 24px; min-width: 24px; margin: 1px; }"
            "QScrollArea#screenFit QScrollBar::add-line, QScrollArea#screenFit QScrollBar::sub-line { width: 0; "
            "height: 0; }"
            "QScrollArea#screenFit QScrollBar::add-page, QScrollArea#screenFit QScrollBar::sub-page { background: "
            "none; }")
            .arg(kScrollBarExtent));
    area->viewport()->setAutoFillBackground(false);
    area->setWidget(content);
    installLiquidGlassBackdrop(window, area);
    return area;
}

void ScreenFit::fit(QWidget& window, QSize content, const QScreen* screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : content;
    window.setFixedSize(windowSize(content, available, frameOf(window)));
}

void ScreenFit::scrollToEnd(QWidget& window)
{
    if (auto* area = qobject_cast<QScrollArea*>(windowContentView(window))) {
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    }
}

std::unique_ptr<QWidget> ScreenFit::makeWindow(const QString& objectName, const QString& title, QWidget* content,
                                               QSize contentSize)
{
    auto window = std::make_unique<QWidget>(
        nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    window->setObjectName(objectName);
    window->setWindowTitle(title);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, OrvellaColor::nsWindowBase());
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    install(*window, content);
    fit(*window, contentSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    return window;
}
