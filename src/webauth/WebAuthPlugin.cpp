#include "webauth/WebAuthPlugin.h"

#include "webauth/WebEngineAuthHost.h"

#include <QCoreApplication>
#include <QWebEngineProfile>

QWebEngineProfile* WebAuthPlugin::profile()
{
    if (!profile_)
        // Owned by the application, so it goes after every page and before the engine.
        profile_ = new QWebEngineProfile(QStringLiteral("orvella-signin"), QCoreApplication::instance());
    return profile_;
}

AuthWebHost* WebAuthPlugin::create(AuthWebHost::Client* client) { return new WebEngineAuthHost(profile(), client); }
