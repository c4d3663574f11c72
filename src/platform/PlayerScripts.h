#pragma once

#include "platform/PlayerApp.h"

#include <QString>

#include <optional>

// The script texts the now-playing service sends to the players, and the
// matchers the MPRIS runner recognises them by: one home, so the two sides
// cannot disagree. The answer formats are fixed by the players' side, so
// every character counts.
namespace PlayerScripts {

using App = PlayerApp;

// Application names as the scripts address them.
QString appName(App app);

// One line: name|||artist|||album|||duration|||position|||playing|||id-or-art,
// or "STOPPED".
QString poll(App app);

QString playPause(App app);
QString nextTrack(App app);
QString previousTrack(App app);
// The position written as the shortest text that reads back the same
// double, always with a fraction ("42.0").
QString seek(App app, double seconds);
QString pauseIfPlaying(App app);
QString formatSeconds(double seconds);

QString musicLove();
QString musicDislike();
// One statement inside the Music app's try block.
QString musicWrapped(const QString& statement);
// "loved|disliked" as "true"/"false".
QString musicReaction();
QString musicUpNext(int limit);
QString musicPlayTrack(qint64 playlistIndex);

// Command-S into the Spotify process through System Events.
QString spotifySaveKeystroke();

// The automation permission prompt's script.
QString countTracks(App app);

// The text standing where seek, musicUpNext and musicPlayTrack put their
// number, when the source has that script's shape; nothing otherwise.
std::optional<QString> seekArgument(App app, const QString& source);
std::optional<QString> musicUpNextArgument(const QString& source);
std::optional<QString> musicPlayTrackArgument(const QString& source);

} // namespace PlayerScripts
