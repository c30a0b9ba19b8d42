// Feeds arbitrary bytes as the movie an MP3 import leaves: the walk either finds
// no media data or a payload that lies wholly inside the bytes, and the extraction
// copies exactly that many bytes.
#include "FuzzSupport.h"

#include "ui/settings/QuicktimeAtomWalk.h"
#include "ui/settings/TSLibraryImport.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tovik::fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream movie(std::string(reinterpret_cast<const char*>(data), size));
    const auto payload = tovik::QuicktimeAtomWalk::findMdat(movie);
    if (payload) {
        const auto start = uint64_t(movie.tellg());
        tovik::fuzz::require(start >= 8 && start + *payload <= size);
    }
    const auto folder = tovik::fuzz::dataFolderPath();
    tovik::fuzz::writeFile(folder / "movie.mov", data, size);
    std::error_code error;
    std::filesystem::remove(folder / "sound.wav", error);
    tovik::TSLibraryImport::extractQuicktimeMovie(folder / "movie.mov", folder / "sound.wav");
    const bool written = std::filesystem::exists(folder / "sound.wav");
    tovik::fuzz::require(written == payload.has_value());
    if (written) tovik::fuzz::require(std::filesystem::file_size(folder / "sound.wav") == *payload);
    return 0;
}
