#pragma once

#include "design/AnimationDriver.h"
#include "design/ThemeManager.h"
#include "nowplaying/NowPlayingService.h"
#include "pill/MenuBarPlayerView.h"
#include "platform/AppContext.h"
#include "platform/HapticFeedback.h"
#include "support/FakePlayerHost.h"
#include "support/ImageProbe.h"
#include "support/TestContext.h"

#include <QEnterEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

class RecordingHaptics final : public HapticFeedback {
public:
    void performLevelChange() override { ++ticks; }
    int ticks = 0;
};

inline QImage solidImage(const QColor& color, QSize size = QSize(64, 64))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// A pill over a real service that follows the fake players, at the full
// width of every element.
struct PillFixture : ::testing::Test {
    using App = FakePlayerHost::App;

    TestContext test;
    FakePlayerHost host{test};
    RecordingHaptics* haptics = nullptr;
    std::unique_ptr<NowPlayingService> service;
    std::unique_ptr<MenuBarPlayerView> view;

    void SetUp() override
    {
        auto recording = std::make_unique<RecordingHaptics>();
        haptics = recording.get();
        test.context().platform().haptics = std::move(recording);
    }

    void TearDown() override
    {
        view.reset();
        service.reset();
    }

    void playSpotify(const QString& title, const QString& artist, double duration = 200, double position = 100,
                     const QString& state = QStringLiteral("playing"))
    {
        host.play(App::spotify, {title, artist, QStringLiteral("Album"), duration, QString()}, state, position);
    }

    void start(int width = 185)
    {
        service = std::make_unique<NowPlayingService>();
        TestContext::flushMainQueue();
        view = std::make_unique<MenuBarPlayerView>(service.get());
        view->resize(width, 28);
        view->currentLayout();
        settle();
    }

    void settle()
    {
        TestContext::flushMainQueue();
        AnimationDriver::shared().finishAll();
    }

    QImage render() { return ImageProbe::render(*view); }

    void enter(QPointF at)
    {
        QEnterEvent event(at, view->mapToGlobal(at), view->mapToGlobal(at));
        QCoreApplication::sendEvent(view.get(), &event);
    }
    void leave()
    {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(view.get(), &event);
    }
    // Pointer movement as the window system reports it, with the buttons held.
    void moveTo(QPointF at)
    {
        QMouseEvent event(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &event);
    }
    void press(QPointF at)
    {
        QTest::mousePress(view.get(), Qt::LeftButton, {}, at.toPoint());
        buttons = Qt::LeftButton;
    }
    void release(QPointF at)
    {
        buttons = Qt::NoButton;
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, at.toPoint());
    }
    Qt::MouseButtons buttons = Qt::NoButton;
    void click(QPointF at)
    {
        moveTo(at);
        press(at);
        release(at);
    }
};
