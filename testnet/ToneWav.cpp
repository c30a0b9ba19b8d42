/*
 * Synthesizes a sine tone as WAV bytes, its pitch picked by hashing the name.
 */
#include "testnet/ToneWav.h"

#include "kit/audio/WavFile.h"

#include <cmath>
#include <functional>

namespace tovik::testnet {

std::vector<uint8_t> toneWav(const std::string& name, double seconds) {
    constexpr int kRate = 8000;
    kit::audio::WavAudio tone{kRate, 1, {}};
    // Whole hertz from 400 to 1199, well below the 4000 that this rate can carry.
    const double hertz = 400 + double(std::hash<std::string>{}(name) % 800);
    const int frames = static_cast<int>(seconds * kRate);
    for (int i = 0; i < frames; ++i) tone.samples.push_back(int16_t(8000 * std::sin(2 * M_PI * hertz * i / kRate)));
    return kit::audio::WavFile::encode(tone);
}

}  // namespace tovik::testnet
