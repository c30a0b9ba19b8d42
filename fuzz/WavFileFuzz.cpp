// Feeds arbitrary bytes to the WAV reader; audio it accepts goes through the virtual
// microphone's mix-down and rate conversion into a queue's format.
#include "kit/audio/VirtualAudioBackend.h"
#include "kit/audio/WavFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tovik::kit::audio;
    std::string error;
    auto audio = WavFile::parse(data, size, error);
    if (!audio) return 0;
    VirtualAudioBackend backend;
    backend.setInput(std::move(*audio));
    std::vector<int16_t> out(2 * 64);
    for (const double rate : {8000.0, 44100.0})
        backend.capture(0, 64, PcmFormat{rate, 2, 16}, out.data());
    return 0;
}
