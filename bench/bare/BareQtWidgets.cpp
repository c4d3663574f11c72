// The yardstick for the start-up benchmark: a bare Qt widgets program that
// shows one docked-looking 185 x 28 window at the top right, and nothing else.
#include <QApplication>
#include <QLabel>
#include <QScreen>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("BareQtWidgets"));
    QLabel label(QStringLiteral("Not Playing"));
    label.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                         | Qt::WindowDoesNotAcceptFocus);
    label.setAlignment(Qt::AlignCenter);
    label.setStyleSheet(QStringLiteral("background: #222; color: #eee;"));
    label.setFixedSize(185, 28);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    label.move(screen.right() + 1 - 185, 0);
    label.show();
    return QApplication::exec();
}
