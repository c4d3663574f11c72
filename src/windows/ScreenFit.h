#pragma once

#include <QMargins>
#include <QSize>
#include <QString>

#include <memory>

class QScreen;
class QScrollArea;
class QWidget;

// Fixed-size windows on screens that may be smaller than they are: the
// content keeps its size and scrolls inside a window that fits the screen's
// available area. GUI thread only.
class ScreenFit {
public:
    // Room kept for the window manager's title bar while the real frame is
    // not known yet (before the window is first mapped).
    static constexpr int kAssumedTitleBar = 40;
    static constexpr int kScrollBarExtent = 8;
    static constexpr int kMinimumEdge = 160;

    // The window size that shows `content` whole when it fits `available`
    // (less the frame), else as much as fits plus room for the scroll bars.
    static QSize windowSize(QSize content, QSize available, QMargins frame);

    // Hosts `content` (which has a fixed size) in `window` inside a frameless
    // scroll area whose bars show only when needed.
    static QScrollArea* install(QWidget& window, QWidget* content);
    // Fixes the window's size to fit `screen` (the primary screen if none).
    static void fit(QWidget& window, QSize content, const QScreen* screen = nullptr);
    // A titled, closable window of the program's dark base that is neither
    // resizable nor minimisable, holding `content` fitted to the primary
    // screen and centred on it.
    static std::unique_ptr<QWidget> makeWindow(const QString& objectName, const QString& title, QWidget* content,
                                               QSize contentSize);
    // The window's content, scrolled to its end (for checks and reviews).
    static void scrollToEnd(QWidget& window);
};
