// Feeds arbitrary bytes as a song file of the music library, once as MP3 (read by
// libmpg123), once as WAV and once as AIFF: the duration it tells is a number, never
// negative.
#include "FuzzSupport.h"

#include "kit/media/MediaLibrary.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tovik::fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const char* name : {"song.mp3", "song.wav", "song.aif"}) {
        const auto path = tovik::fuzz::dataFolderPath() / name;
        tovik::fuzz::writeFile(path, data, size);
        const double seconds = tovik::kit::MediaLibrary::durationOf(path);
        tovik::fuzz::require(std::isfinite(seconds) && seconds >= 0);
    }
    return 0;
}
