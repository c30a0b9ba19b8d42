// Feeds arbitrary bytes to the AIFF reader, as a song of the music library or an
// imported alert sound arrives: what it accepts is whole frames of a sane format,
// and written out again it reads back the same.
#include "FuzzSupport.h"

#include "kit/audio/AiffFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tovik::fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using tovik::kit::audio::AiffFile;
    std::string error;
    const auto audio = AiffFile::parse(data, size, error);
    tovik::fuzz::require(audio.has_value() || !error.empty());
    if (!audio) return 0;
    tovik::fuzz::require(audio->channels >= 1 && audio->channels <= 8);
    tovik::fuzz::require(audio->sampleRate >= 1 && audio->sampleRate <= 384000);
    tovik::fuzz::require(audio->samples.size() % std::size_t(audio->channels) == 0);
    tovik::fuzz::require(audio->samples.size() * 2 <= size);
    const auto written = AiffFile::encode(*audio);
    const auto again = AiffFile::parse(written.data(), written.size(), error);
    tovik::fuzz::require(again && again->sampleRate == audio->sampleRate && again->channels == audio->channels &&
                         again->samples == audio->samples);
    return 0;
}
