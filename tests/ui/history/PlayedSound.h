#pragma once

// What the virtual loudspeaker played, read back: the output segments that sound at
// all and how long each sounds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kit/audio/AudioDevice.h"
#include "kit/audio/VirtualAudioBackend.h"

namespace tovik::test {

struct Sound {
    // From the first sample that is not silent to the last.
    double spanSeconds = 0;
    // The span without its silences of 10 ms or longer.
    double soundingSeconds = 0;
};

inline Sound soundOf(const kit::audio::OutputSegment& segment) {
    const auto& samples = segment.samples;
    const auto silent = [](int16_t s) { return s == 0; };
    const auto first = std::find_if_not(samples.begin(), samples.end(), silent);
    const auto last = std::find_if_not(samples.rbegin(), samples.rend(), silent).base();
    const auto shortest = static_cast<size_t>(segment.format.sampleRate / 100);
    size_t sounding = 0, run = 0;
    for (auto it = first; it < last; ++it) {
        if (silent(*it)) {
            ++run;
            continue;
        }
        sounding += 1 + (run < shortest ? run : 0);
        run = 0;
    }
    const double rate = segment.format.sampleRate;
    return {first < last ? double(last - first) / rate : 0, double(sounding) / rate};
}

// How many segments the loudspeaker has had so far (closed and open ones).
inline size_t outputSegmentCount() {
    return kit::audio::AudioDevice::instance().virtualBackend()->outputSegments().size();
}

// The segments from the index on that hold a sample that is not silent, oldest first.
inline std::vector<kit::audio::OutputSegment> soundingSegmentsFrom(size_t first) {
    const auto segments = kit::audio::AudioDevice::instance().virtualBackend()->outputSegments();
    std::vector<kit::audio::OutputSegment> sounded;
    for (size_t i = first; i < segments.size(); ++i)
        if (std::any_of(segments[i].samples.begin(), segments[i].samples.end(), [](int16_t s) { return s != 0; }))
            sounded.push_back(segments[i]);
    return sounded;
}

}  // namespace tovik::test
