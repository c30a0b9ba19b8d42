/*
 * Keeps one raw file per sample rate and runs the script only when that file is absent, so later
 * calls just read it back.
 */
#include "drivers/SpeechSample.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "drivers/SourceFolders.h"

namespace tovik::test {

std::vector<int16_t> speechSample(int32_t sampleRate) {
    const std::filesystem::path folder = std::filesystem::path(std::getenv("TOVIK_HOME")) / "speech";
    const std::filesystem::path file = folder / ("speech-" + std::to_string(sampleRate) + ".raw");
    if (!std::filesystem::exists(file)) {
        const std::string command = std::string("'") + fixturesFolder().string() + "/make-speech.sh' '" +
                                    folder.string() + "' " + std::to_string(sampleRate) + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return {};
    }
    std::error_code code;
    // With an error_code, a file still absent after the script exits 0 gives an empty result
    // instead of an exception.
    const auto bytes = std::filesystem::file_size(file, code);
    if (code) return {};
    std::ifstream in(file, std::ios::binary);
    // The division drops an odd last byte: 7 bytes give 3 samples.
    std::vector<int16_t> samples(bytes / sizeof(int16_t));
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(int16_t)));
    if (!in) return {};
    return samples;
}

}  // namespace tovik::test
