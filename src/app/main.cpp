#include "app/PlaceholderPillView.h"
#include "platform/AppContext.h"
#include "platform/StatusBar.h"
#include "platform/TerminationSignals.h"
#include "platform/UserDefaults.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvella"));
    QApplication::setDesktopFileName(QStringLiteral("orvella"));
    // An accessory: closing a window never ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    int status = 0;
    {
        AppContext context(AppContext::systemRuntime());
        context.setPlatform(Platform::createDesktop(context.defaults()));

        StatusItem* item = context.platform().statusBar->addItem(QStringLiteral("OrvellaPlayer"));
        auto* view = new PlaceholderPillView;
        item->setLength(view->sizeHint().width());
        item->setView(view);

        TerminationSignals terminationSignals([] { QCoreApplication::quit(); });
        status = QApplication::exec();
    }
    return status;
}
