#include "testnet/ToneWav.h"

#include "kit/audio/WavFile.h"

#include <cmath>
#include <functional>

namespace tovik::testnet {

std::vector<uint8_t> toneWav(const std::string& name) {
    kit::audio::WavAudio tone{8000, 1, {}};
    const double hertz = 400 + double(std::hash<std::string>{}(name) % 800);
    for (int i = 0; i < 2400; ++i) tone.samples.push_back(int16_t(8000 * std::sin(2 * M_PI * hertz * i / 8000)));
    return kit::audio::WavFile::encode(tone);
}

}  // namespace tovik::testnet
