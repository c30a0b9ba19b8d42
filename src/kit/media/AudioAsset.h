#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace tovik::kit {

// The sound formats the exporter tells apart by their bytes.
enum class AudioAssetFormat { Unknown, Wave, Mp3, Aiff, Mpeg4Audio };

// A song of the music library opened by its link, to be exported. Made on the main
// thread (the library is read there); read from any thread afterwards.
class AudioAsset {
public:
    // The song a "ipod-library://item/<file>" link names in the library; nullptr when
    // none does.
    static std::shared_ptr<AudioAsset> assetWithURL(const std::string& url);

    const std::string& url() const { return url_; }
    const std::filesystem::path& path() const { return path_; }
    // The file is there but this user may not read it.
    bool hasProtectedContent() const;
    // The exporter can copy a time range of it without decoding: 16-bit PCM WAV or
    // AIFF, or MP3 frames that mpg123 finds.
    bool isExportable() const;
    AudioAssetFormat format() const;

private:
    AudioAsset(std::string url, std::filesystem::path path) : url_(std::move(url)), path_(std::move(path)) {}

    std::string url_;
    std::filesystem::path path_;
};

}  // namespace tovik::kit
