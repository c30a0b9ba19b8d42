#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tovik::kit {

// One song of the music library.
struct MediaItem {
    // "ipod-library://item/<file name>", ending in the file's extension.
    std::string assetURL;
    // The file's name without its extension.
    std::string title;
    // Seconds; 0 when the file does not say.
    double playbackDuration = 0;
    std::filesystem::path path;
};

// The music library over a folder of sound files (MP3, WAV, M4A, AIF; by default
// "Music" in the data folder; tests and the window may name another). Durations
// come from the files: WAV headers, MP3 frames (libmpg123). Main thread only.
class MediaLibrary {
public:
    static constexpr const char* kUrlPrefix = "ipod-library://item/";

    static std::filesystem::path folder();
    // An empty path brings back the default folder.
    static void setFolder(const std::filesystem::path& folder);

    // The songs, by title.
    static std::vector<MediaItem> items();
    // The song of a link, only when it names a sound file right in the folder; none
    // for anything else (other folders, hidden files, "..").
    static std::optional<MediaItem> itemForURL(const std::string& url);
    // Seconds of sound in a file; 0 when it cannot be told.
    static double durationOf(const std::filesystem::path& path);
};

}  // namespace tovik::kit
