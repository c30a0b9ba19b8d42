// The sound-card backend over SDL's dummy driver, which opens without hardware:
// capture hands silence until the driver has recorded, playback takes any rate.
#include "kit/audio/SdlAudioBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tovik::kit::audio {
namespace {

TEST(SdlAudioBackendTest, OpensCapturesAndPlaysWithTheDummyDriver) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto backend = SdlAudioBackend::open(error);
    ASSERT_NE(backend, nullptr) << error;
    for (const PcmFormat& format : {PcmFormat{8000, 1, 16}, PcmFormat{44100, 2, 16}}) {
        std::vector<int16_t> captured(640 * static_cast<std::size_t>(format.channels), 1);
        backend->capture(0, 640, format, captured.data());
        EXPECT_EQ(captured, std::vector<int16_t>(captured.size(), 0));
        auto sink = backend->openOutput(format, 0);
        const std::vector<int16_t> samples(800 * static_cast<std::size_t>(format.channels), 1000);
        sink->write(samples.data(), 800);
    }
}

TEST(SdlAudioBackendTest, NamesWhyItCannotOpen) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string error;
    EXPECT_EQ(SdlAudioBackend::open(error), nullptr);
    EXPECT_NE(error.find("no sound driver"), std::string::npos) << error;
}

}  // namespace
}  // namespace tovik::kit::audio
