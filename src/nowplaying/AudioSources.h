#pragma once

#include <cstdint>

// The sources the now-playing service may follow and drive, as a bit set.
// Unknown bits are kept as they are and mean nothing.
struct AudioSources {
    std::int64_t rawValue = 0;

    static constexpr std::int64_t kAppleMusic = 1;
    static constexpr std::int64_t kSpotify = 2;
    static constexpr std::int64_t kSystemAudio = 4;

    static constexpr AudioSources appleMusic() { return {kAppleMusic}; }
    static constexpr AudioSources spotify() { return {kSpotify}; }
    static constexpr AudioSources systemAudio() { return {kSystemAudio}; }
    static constexpr AudioSources defaultSources() { return {kAppleMusic | kSpotify}; }

    constexpr bool contains(AudioSources other) const { return (rawValue & other.rawValue) == other.rawValue; }
    constexpr AudioSources united(AudioSources other) const { return {rawValue | other.rawValue}; }
    constexpr AudioSources subtracting(AudioSources other) const { return {rawValue & ~other.rawValue}; }

    friend constexpr bool operator==(AudioSources, AudioSources) = default;
};
