#pragma once

#include <QString>

#include <array>
#include <optional>

// The two desktop players the program follows and drives, with the names the
// rest of the system knows them by.
enum class PlayerApp { music, spotify };

namespace PlayerApps {

inline constexpr std::array<PlayerApp, 2> allCases{PlayerApp::music, PlayerApp::spotify};

// "Music" or "Spotify", as the player scripts address them.
QString appName(PlayerApp app);
// "com.apple.Music" or "com.spotify.client".
QString bundleId(PlayerApp app);
std::optional<PlayerApp> fromBundleId(const QString& bundleId);
// The name of the player's own playback notification.
QString notificationName(PlayerApp app);

} // namespace PlayerApps
