#pragma once

#include <cmath>
#include <numbers>
#include <vector>

// Generated test signals.
namespace AudioSignals {

// `frames` frames of a sine, the same in every channel, starting at frame `offset`.
inline std::vector<float> tone(double frequency, double rate, int frames, int channels = 1, float amplitude = 0.5f,
                               long offset = 0)
{
    std::vector<float> samples(std::size_t(frames) * std::size_t(channels));
    for (int f = 0; f < frames; ++f) {
        const float v = amplitude * float(std::sin(2.0 * std::numbers::pi * frequency * double(offset + f) / rate));
        for (int c = 0; c < channels; ++c)
            samples[std::size_t(f) * std::size_t(channels) + std::size_t(c)] = v;
    }
    return samples;
}

} // namespace AudioSignals
