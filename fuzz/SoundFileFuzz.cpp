// Feeds arbitrary bytes to the sound decoder (WAV, AIFF, else MP3 through mpg123), as a
// custom alert sound or an imported sound arrives; what decodes gets its frames read.
#include "kit/audio/SoundFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto sound = tovik::kit::audio::SoundFile::decode(data, size, error);
    if (!sound) return 0;
    // Every sample the answer claims must be there.
    long sum = 0;
    const std::size_t frames = sound->audio.frames();
    for (std::size_t i = 0; i < frames * std::size_t(sound->audio.channels); ++i) sum += sound->audio.samples[i];
    volatile long sink = sum;
    (void)sink;
    return 0;
}
