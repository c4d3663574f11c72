#include "platform/Workspace.h"

#include <QDesktopServices>

bool StandinWorkspace::isRunning(const QString&) const { return false; }

bool StandinWorkspace::open(const QUrl& url)
{
    // Only ordinary web and mail addresses go out to the desktop.
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http") && scheme != QLatin1String("mailto"))
        return false;
    return QDesktopServices::openUrl(url);
}
