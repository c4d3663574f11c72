// One full paint of the status-bar pill (every element on, artwork, tint,
// hovered play button, expanded progress bar) at device pixel ratio 2.
#include "design/AnimationDriver.h"
#include "design/ThemeManager.h"
#include "nowplaying/NowPlayingService.h"
#include "pill/MenuBarPlayerView.h"
#include "platform/AppContext.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct Scene {
    QTemporaryDir folder;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<NowPlayingService> service;
    std::unique_ptr<MenuBarPlayerView> view;

    explicit Scene(bool hovered)
    {
        auto clock = std::make_shared<ManualClock>();
        AppContext::Runtime runtime;
        runtime.scheduler = std::make_unique<ManualScheduler>(clock);
        runtime.clock = clock;
        runtime.defaultsPath = folder.path() + QStringLiteral("/settings.json");
        runtime.logPath = folder.path() + QStringLiteral("/debug.log");
        context = std::make_unique<AppContext>(std::move(runtime));
        context->setPlatform(Platform::standins());

        ThemeManager::shared().setMode(OrvellaTheme::tide);
        service = std::make_unique<NowPlayingService>();
        service->handleSpotifyNotification({{QStringLiteral("Player State"), QStringLiteral("Playing")},
                                            {QStringLiteral("Name"), QStringLiteral("A Song With A Long Title")},
                                            {QStringLiteral("Artist"), QStringLiteral("Band")},
                                            {QStringLiteral("Duration"), 240000.0},
                                            {QStringLiteral("Playback Position"), 100.0}});
        QCoreApplication::processEvents();
        view = std::make_unique<MenuBarPlayerView>(service.get());
        QImage art(600, 600, QImage::Format_ARGB32);
        art.fill(QColor(180, 60, 90));
        view->setArtworkOverride(art);
        view->resize(185, 28);
        view->currentLayout();
        if (hovered) {
            const QPointF at = view->currentLayout().play.center();
            QEnterEvent enter(at, at, at);
            QCoreApplication::sendEvent(view.get(), &enter);
            QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view.get(), &move);
        }
        AnimationDriver::shared().finishAll();
    }

    ~Scene()
    {
        view.reset();
        service.reset();
        context.reset();
    }
};

void paintPill(benchmark::State& state)
{
    Scene scene(state.range(0) != 0);
    QImage image(QSize(370, 56), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        scene.view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(paintPill)->Arg(0)->Arg(1)->ArgName("hovered")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
