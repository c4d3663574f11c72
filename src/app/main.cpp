#include "app/AppDelegate.h"
#include "platform/AppContext.h"
#include "platform/BuildInfo.h"
#include "platform/DebugLog.h"
#include "platform/DisplayChoice.h"
#include "platform/MainQueue.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "platform/UserDefaults.h"

#include <QApplication>

#include <cstdio>
#include <memory>

namespace process {
// Set once at start and kept for the life of the process.
QApplication* app = nullptr;
AppDelegate* delegate = nullptr;
} // namespace process

int main(int argc, char** argv)
{
    DisplayChoice display = DisplayChoice::forThisProcess();
    if (display.outcome == DisplayChoice::Outcome::noDisplay) {
        std::fprintf(stderr, "%s\n", DisplayChoice::noDisplaySentence().toLocal8Bit().constData());
        return DisplayChoice::kNoDisplayExitStatus;
    }
    display.apply();
    QCoreApplication::setApplicationName(QStringLiteral("Orvella"));
    // A second start ends before it touches the display or the settings.
    const std::unique_ptr<SingleInstance> instance = SingleInstance::claim();
    if (!instance)
        return 0;
    // The sign-in web view needs this before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    display.restoreEnvironment();
    process::app = &application;
    QApplication::setDesktopFileName(QStringLiteral("orvella"));
    QApplication::setApplicationVersion(BuildInfo::version());
    application.setProperty("buildNumber", BuildInfo::buildNumber());

    int status = 0;
    {
        AppContext context(AppContext::systemRuntime());
        context.setPlatform(Platform::createDesktop(context.defaults(), context.log(), context.clockHandle()));
        if (const QString line = display.logLine(); !line.isEmpty())
            context.log().append(QStringLiteral("Display"), line);

        // Made before the loop runs: the service starts following the players now.
        const auto appDelegate = std::make_unique<AppDelegate>();
        process::delegate = appDelegate.get();
        // Launching finishes with the first turn of the loop.
        dispatchMain(appDelegate.get(), [delegate = appDelegate.get()] { delegate->applicationDidFinishLaunching(); });
        // An accessory: no window of its own in the task bar, and closing a
        // window never ends the program.
        QApplication::setQuitOnLastWindowClosed(false);

        TerminationSignals terminationSignals([delegate = appDelegate.get()] { delegate->quitApp(); });
        status = QApplication::exec();
    }
    return status;
}
