/*
 * Checks how a choice of input file, output folder or sound card becomes the process's audio
 * device. A choice is filled from the options first and from the environment second, then handed
 * to setUpAudioDevice(), which returns an error text or nothing. After a success the tests read
 * from and write to the shared device, so they see the effect and not just the result.
 */
#include "app/AudioDeviceSetup.h"

#include "kit/audio/AudioDevice.h"
#include "kit/audio/WavFile.h"
#include "kit/storage/DataFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace tovik {
namespace {

namespace fs = std::filesystem;

TEST(AudioDeviceSetupTest, RefusesWhatCannotBeUsed) {
    const fs::path folder = kit::storage::documentsFolder();
    const fs::path garbage = folder / "garbage.wav";
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the file is used.
    std::ofstream(garbage) << "not audio";
    // A regular file, so no folder can be made beneath it; the third case relies on that.
    const fs::path file = folder / "file";
    std::ofstream(file) << "x";
    struct Case {
        const char* name;
        AudioDeviceChoice choice;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"missing input", {folder / "missing.wav", std::nullopt, false}, "--audio-in " + (folder / "missing.wav").string()},
        {"not a WAV file", {garbage, std::nullopt, false}, "not a RIFF WAVE file"},
        {"output over a file", {std::nullopt, file / "out", false}, "--audio-out: cannot make the output folder"},
        {"sound card with files", {garbage, std::nullopt, true}, "takes no --audio-in or --audio-out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto error = setUpAudioDevice(c.choice);
        // Stops the test here when no error came back, as the next line dereferences it.
        ASSERT_TRUE(error);
        EXPECT_NE(error->find(c.error), std::string::npos) << *error;
    }
}

TEST(AudioDeviceSetupTest, TakesTheEnvironmentForWhatTheOptionsLeaveOpen) {
    const fs::path folder = kit::storage::documentsFolder();
    const fs::path input = folder / "voice.wav";
    ASSERT_TRUE(kit::audio::WavFile::write(input, kit::audio::WavAudio{8000, 1, {1, 2, 3}}));
    ::setenv("TOVIK_AUDIO_IN", input.c_str(), 1);
    ::setenv("TOVIK_AUDIO_OUT", (folder / "env-out").c_str(), 1);
    AudioDeviceChoice choice;
    choice.outputFolder = folder / "option-out";
    // Fills the input, which is still open, from the environment and must leave the output folder
    // set above.
    choice.takeEnvironment();
    EXPECT_EQ(choice.inputFile, input);
    EXPECT_EQ(choice.outputFolder, folder / "option-out") << "an option wins over the environment";
    EXPECT_FALSE(setUpAudioDevice(choice));
    EXPECT_TRUE(fs::is_directory(folder / "option-out"));
    std::vector<int16_t> captured(3);
    // Asks for the file's own format, 8000 Hz mono, so the three samples must come back unchanged.
    kit::audio::AudioDevice::instance().backend()->capture(0, 3, kit::audio::PcmFormat{8000, 1, 16}, captured.data());
    EXPECT_EQ(captured, (std::vector<int16_t>{1, 2, 3}));
}

// The variable is removed first because the test above sets it for the whole process.
TEST(AudioDeviceSetupTest, WithoutAnOutputFolderThePlayedAudioIsDropped) {
    ::unsetenv("TOVIK_AUDIO_OUT");
    AudioDeviceChoice choice;
    choice.takeEnvironment();
    ASSERT_FALSE(setUpAudioDevice(choice));
    auto& device = kit::audio::AudioDevice::instance();
    const std::vector<int16_t> samples = {1, 2, 3};
    device.backend()->openOutput(kit::audio::PcmFormat{8000, 1, 16}, 0)->write(samples.data(), samples.size());
    EXPECT_TRUE(device.virtualBackend()->outputSegments().empty());
}

}  // namespace
}  // namespace tovik
