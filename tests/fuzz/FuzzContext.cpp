#include "FuzzContext.h"

#include "nowplaying/ArtworkLookup.h"
#include "platform/UserDefaults.h"

#include <QFile>
#include <QNetworkProxy>

namespace {
const QString kClosedPort = QStringLiteral("http://127.0.0.1:9");
}

FuzzContext::FreshFiles::FreshFiles() { QFile::remove(UserDefaults::defaultPath()); }

FuzzContext::FuzzContext() { test_.context().defaults().setString(ArtworkLookup::kSearchAddressKey, kClosedPort); }

void FuzzContext::keepNetworkLocal()
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 9));
}
