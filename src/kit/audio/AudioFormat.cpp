#include "kit/audio/AudioFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tovik::kit::audio {
namespace {

float decibels(double amplitude) {
    if (amplitude <= 0) return -100.0f;
    return static_cast<float>(std::max(-100.0, 20.0 * std::log10(amplitude / 32768.0)));
}

}  // namespace

std::vector<LevelMeter> measureLevels(const int16_t* samples, std::size_t frames, int channels) {
    std::vector<LevelMeter> levels(static_cast<std::size_t>(std::max(channels, 0)));
    for (int channel = 0; channel < channels; ++channel) {
        double squares = 0;
        int peak = 0;
        for (std::size_t frame = 0; frame < frames; ++frame) {
            const int value = samples[frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
            squares += static_cast<double>(value) * value;
            peak = std::max(peak, std::abs(value));
        }
        if (frames == 0) continue;
        levels[static_cast<std::size_t>(channel)].averagePower = decibels(std::sqrt(squares / static_cast<double>(frames)));
        levels[static_cast<std::size_t>(channel)].peakPower = decibels(peak);
    }
    return levels;
}

}  // namespace tovik::kit::audio
