#include "platform/PlayerApp.h"

namespace PlayerApps {

QString appName(PlayerApp app)
{
    return app == PlayerApp::spotify ? QStringLiteral("Spotify") : QStringLiteral("Music");
}

QString bundleId(PlayerApp app)
{
    return app == PlayerApp::spotify ? QStringLiteral("com.spotify.client") : QStringLiteral("com.apple.Music");
}

std::optional<PlayerApp> fromBundleId(const QString& bundleId)
{
    for (const PlayerApp app : allCases)
        if (bundleId == PlayerApps::bundleId(app))
            return app;
    return std::nullopt;
}

QString notificationName(PlayerApp app)
{
    return app == PlayerApp::spotify ? QStringLiteral("com.spotify.client.PlaybackStateChanged")
                                     : QStringLiteral("com.apple.Music.playerInfo");
}

} // namespace PlayerApps
