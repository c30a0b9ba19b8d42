/*
 * Builds song entries from the files on disk at every call, with the folder choice as the one
 * state kept between calls. Both items() and itemForURL() go through itemAt(), so a link resolves
 * only to what the listing would accept, and each entry opens its file to work out the duration.
 */
#include "kit/media/MediaLibrary.h"

#include <mpg123.h>

#include <algorithm>

#include "kit/audio/AiffFile.h"
#include "kit/audio/WavFile.h"
#include "kit/media/LibraryFolder.h"

namespace tovik::kit {

namespace fs = std::filesystem;

namespace {

// Created on first use and shared by all the static methods, so setFolder() affects every later
// call.
LibraryFolder& library() {
    static LibraryFolder folder("Music");
    return folder;
}

// An extension added here also needs a branch in durationOf(); without one its songs get a
// duration of 0, as .m4a does.
bool isSoundName(const fs::path& path) {
    std::string extension = path.extension().string();
    return extension == ".mp3" || extension == ".wav" || extension == ".m4a" || extension == ".aif";
}

std::optional<MediaItem> itemAt(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error) || !isSoundName(path)) return std::nullopt;
    return MediaItem{MediaLibrary::kUrlPrefix + path.filename().string(), path.stem().string(),
                     MediaLibrary::durationOf(path), path};
}

double mp3Duration(const fs::path& path) {
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (handle == nullptr) return 0;
    double seconds = 0;
    long rate = 0;
    int channels = 0, encoding = 0;
    // A damaged file is told by the answer, not on the terminal.
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // The scan walks the whole file so that the length below is counted from its frames rather
    // than estimated; a failed step leaves seconds at 0 and still reaches the clean-up.
    if (mpg123_open(handle, path.c_str()) == MPG123_OK && mpg123_scan(handle) == MPG123_OK &&
        mpg123_getformat(handle, &rate, &channels, &encoding) == MPG123_OK && rate > 0) {
        // Counted per channel, so the rate alone divides it: 441000 samples at 44100 Hz are 10
        // seconds, in mono or stereo. A negative answer is an error.
        off_t samples = mpg123_length(handle);
        if (samples > 0) seconds = double(samples) / double(rate);
    }
    mpg123_close(handle);
    mpg123_delete(handle);
    return seconds;
}

}  // namespace

fs::path MediaLibrary::folder() { return library().path(); }

void MediaLibrary::setFolder(const fs::path& folder) { library().choose(folder); }

std::vector<MediaItem> MediaLibrary::items() {
    std::vector<MediaItem> found;
    for (const auto& path : library().visibleEntries()) {
        if (auto item = itemAt(path)) found.push_back(*item);
    }
    // Titles can repeat, as with "a.mp3" and "a.wav"; the path then decides, which keeps the order
    // the same from call to call.
    std::sort(found.begin(), found.end(), [](const MediaItem& a, const MediaItem& b) {
        return a.title != b.title ? a.title < b.title : a.path < b.path;
    });
    return found;
}

std::optional<MediaItem> MediaLibrary::itemForURL(const std::string& url) {
    const auto path = library().fileForUrl(url, kUrlPrefix);
    if (!path) return std::nullopt;
    return itemAt(*path);
}

double MediaLibrary::durationOf(const fs::path& path) {
    if (path.extension() == ".mp3") return mp3Duration(path);
    if (path.extension() == ".wav" || path.extension() == ".aif") {
        std::string error;
        auto audio =
            path.extension() == ".wav" ? audio::WavFile::read(path, error) : audio::AiffFile::read(path, error);
        if (audio && audio->sampleRate > 0) return double(audio->frames()) / audio->sampleRate;
    }
    return 0;
}

}  // namespace tovik::kit
