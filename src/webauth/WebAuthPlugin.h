#pragma once

#include "online/AuthWebHost.h"

#include <QObject>
#include <QPointer>

class QWebEngineProfile;

// Entry of the sign-in web view plugin. Holds the one browser profile
// (persistent, so a later sign-in finds the service's cookies).
class WebAuthPlugin : public QObject, public AuthWebHostFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID AuthWebHostFactory_iid)
    Q_INTERFACES(AuthWebHostFactory)
public:
    AuthWebHost* create(AuthWebHost::Client* client) override;

private:
    QWebEngineProfile* profile();

    QPointer<QWebEngineProfile> profile_;
};
