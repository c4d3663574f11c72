// Renders the onboarding, the About or the settings window into a PNG, for reviewing their
// looks without a desktop:
//
//   render_windows --window onboarding --out onboarding.png --scale 2 --seconds 1
//       --granted --answered --hover 3
//   render_windows --window settings --section widget --out widget.png
//
// The window is built by its own controller on the screen of the platform in
// use; an offscreen screen of another size is chosen with
// QT_QPA_PLATFORM="offscreen:configfile=<json>".
#include "RenderTool.h"
#include "design/OrvellaWindowBackground.h"
#include "platform/AppContext.h"
#include "platform/Permissions.h"
#include "windows/AboutWindowController.h"
#include "windows/OnboardingView.h"
#include "windows/OnboardingWindowController.h"
#include "windows/PermissionCard.h"
#include "windows/ScreenFit.h"
#include "windows/SettingsView.h"
#include "windows/SettingsWindowController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>

namespace {

int fail(const QString& message) { return RenderTool::fail("render_windows", message); }

// Every permission as granted or refused; no players, no bar, no sound.
class FixedPermissions final : public Permissions {
public:
    explicit FixedPermissions(bool granted)
        : granted_(granted)
    {}
    std::optional<int> automationStatus(const QString&) override { return granted_ ? kGranted : kRefused; }
    std::optional<int> requestAutomation(const QString&) override { return std::nullopt; }
    bool isAccessibilityTrusted() override { return granted_; }
    bool isCaptureAuthorized() override { return true; }

private:
    bool granted_;
};

std::unique_ptr<Platform> quietPlatform(bool granted)
{
    auto platform = Platform::standins();
    platform->permissions = std::make_unique<FixedPermissions>(granted);
    return platform;
}

} // namespace

int main(int argc, char** argv)
{
    RenderTool::preferOffscreen();
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    app.setProperty("buildNumber", QStringLiteral("75"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders an Orvella window to a PNG."));
    parser.addHelpOption();
    const QCommandLineOption window(QStringLiteral("window"), QStringLiteral("onboarding, about or settings."),
                                    QStringLiteral("name"), QStringLiteral("onboarding"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("PNG file to write."), QStringLiteral("file"));
    const QCommandLineOption scale(QStringLiteral("scale"), QStringLiteral("Device pixel ratio (default 2)."),
                                   QStringLiteral("ratio"), QStringLiteral("2"));
    const QCommandLineOption seconds(QStringLiteral("seconds"),
                                     QStringLiteral("Time to let pass before the render (default 1)."),
                                     QStringLiteral("s"), QStringLiteral("1"));
    const QCommandLineOption font(QStringLiteral("font"),
                                  QStringLiteral("Application font family (default: the system's)."),
                                  QStringLiteral("family"));
    const QCommandLineOption granted(QStringLiteral("granted"), QStringLiteral("Every permission is granted."));
    const QCommandLineOption answered(QStringLiteral("answered"), QStringLiteral("Answer the two choice cards."));
    const QCommandLineOption hover(QStringLiteral("hover"), QStringLiteral("Hover the card at this index."),
                                   QStringLiteral("index"));
    const QCommandLineOption scroll(QStringLiteral("scroll"), QStringLiteral("Scroll the content to its end."));
    const QCommandLineOption section(QStringLiteral("section"),
                                     QStringLiteral("The settings section to show (default customization)."),
                                     QStringLiteral("name"), QStringLiteral("customization"));
    const QCommandLineOption page(QStringLiteral("page"),
                                  QStringLiteral("Render the whole settings page, unscrolled."));
    parser.addOptions({window, out, scale, seconds, font, granted, answered, hover, scroll, section, page});
    parser.process(app);
    if (!parser.isSet(out))
        return fail(QStringLiteral("--out is required"));
    if (parser.isSet(font))
        QApplication::setFont(QFont(parser.value(font), 10));
    const double ratio = parser.value(scale).toDouble();
    if (!(ratio > 0 && ratio <= 8))
        return fail(QStringLiteral("--scale must lie in (0, 8]"));

    QTemporaryDir folder;
    if (!folder.isValid())
        return fail(QStringLiteral("no temporary folder"));
    int status = 0;
    {
        AppContext context(RenderTool::stillRuntime(folder.path()));
        context.setPlatform(quietPlatform(parser.isSet(granted)));
        auto& scheduler = static_cast<ManualScheduler&>(context.scheduler());
        auto advance = [&](double s) {
            QApplication::processEvents();
            scheduler.advance(s);
            QApplication::processEvents();
        };

        QWidget* shown = nullptr;
        if (parser.value(window) == QLatin1String("about")) {
            AboutWindowController::shared().show();
            shown = AboutWindowController::shared().window();
        } else if (parser.value(window) == QLatin1String("onboarding")) {
            OnboardingWindowController::show();
            OnboardingWindowController* controller = OnboardingWindowController::current();
            shown = controller->window();
            advance(0);
            OnboardingView* view = controller->view();
            if (parser.isSet(answered)) {
                for (PermissionCard* card : view->cards())
                    if (auto* button = qobject_cast<QAbstractButton*>(card->button(QStringLiteral("No thanks"))))
                        button->click();
            }
            if (parser.isSet(hover)) {
                const auto index = parser.value(hover).toULongLong();
                if (index < view->cards().size())
                    view->cards()[index]->setHovering(true);
            }
        } else if (parser.value(window) == QLatin1String("settings")) {
            SettingsWindowController::shared().show();
            shown = SettingsWindowController::shared().window();
            const auto chosen = SettingsView::fromRawValue(parser.value(section));
            if (!chosen)
                return fail(QStringLiteral("no settings section ") + parser.value(section));
            SettingsWindowController::shared().view()->setSection(*chosen);
            if (parser.isSet(page)) {
                // The page at its full height, as if the window were tall enough.
                QWidget* content = SettingsWindowController::shared().view()->page();
                content->resize(content->width(),
                                content->heightForWidth(content->width()) > 0
                                    ? content->heightForWidth(content->width())
                                    : content->sizeHint().height());
                shown = content;
            }
        } else {
            return fail(QStringLiteral("--window is onboarding, about or settings"));
        }
        advance(parser.value(seconds).toDouble());
        if (parser.isSet(scroll))
            ScreenFit::scrollToEnd(*shown);
        advance(0);

        QImage image(shown->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::black);
        if (shown->isWindow()) {
            shown->render(&image);
        } else {
            // A page alone: the window's background behind it, as in the window.
            QPainter painter(&image);
            OrvellaWindowBackground::paint(painter, QRectF(QPointF(0, 0), QSizeF(shown->size())));
            painter.end();
            shown->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        }
        if (!image.save(parser.value(out)))
            status = fail(QStringLiteral("cannot write ") + parser.value(out));
        std::printf("%s: %dx%d window\n", qPrintable(parser.value(out)), shown->width(), shown->height());
    }
    return status;
}
