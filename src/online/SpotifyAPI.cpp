#include "online/SpotifyAPI.h"

#include "platform/AppContext.h"
#include "platform/DebugLog.h"

SpotifyAPI& SpotifyAPI::shared() { return AppContext::current().shared<SpotifyAPI>(); }

SpotifyAPI::SpotifyAPI() = default;
SpotifyAPI::~SpotifyAPI() = default;

QList<NowPlayingService::UpNextTrack> SpotifyAPI::cachedQueue() { return cachedQueue_; }

void SpotifyAPI::refreshQueueAsync()
{
    // No account can be connected yet, so there is never a token to ask with.
    AppContext::current().log().append(QStringLiteral("SpotifyAPI"), QStringLiteral("queue: no valid token"));
}
