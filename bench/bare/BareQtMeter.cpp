// The yardstick for the side-by-side benchmark: the least a Qt widgets
// program that shows four moving bars can cost. One translucent 185 x 28
// window whose 24 x 28 meter rect is repainted 30 times a second with new
// heights, and nothing else: no audio, no bus, no animations.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cmath>

namespace {

class Meter : public QWidget {
public:
    void next()
    {
        ++frame_;
        for (std::size_t i = 0; i < heights_.size(); ++i)
            heights_[i] = 3 + 9 * (0.5 + 0.5 * std::sin(double(frame_) * 0.37 + double(i) * 1.3));
        update(kMeter);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 217));
        for (std::size_t i = 0; i < heights_.size(); ++i) {
            const double h = heights_[i];
            painter.drawRoundedRect(QRectF(kMeter.x() + 3 + 5.0 * double(i), 20 - h, 3, h), 1, 1);
        }
    }

private:
    static constexpr QRect kMeter{40, 0, 24, 28};
    std::array<double, 4> heights_{};
    long frame_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    // As the program runs on X11: without shared-memory images.
    qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("BareQtMeter"));
    Meter meter;
    meter.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    meter.setAttribute(Qt::WA_TranslucentBackground);
    meter.setFixedSize(185, 28);
    meter.show();
    QTimer frames;
    frames.setTimerType(Qt::PreciseTimer);
    frames.setInterval(1000 / 30);
    QObject::connect(&frames, &QTimer::timeout, &meter, [&meter] { meter.next(); });
    frames.start();
    return QApplication::exec();
}
