#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/graphics/Image.h"

namespace tovik::kit {

// One picture of the photo library.
struct PhotoAsset {
    // "assets-library://asset/<file name>"
    std::string url;
    std::filesystem::path path;
    // When the picture was taken, as far as the file says: its time of change,
    // seconds since 1970.
    double creationDate = 0;
};

// The photo library over a folder of PNG and JPEG files (by default "Photos" in the
// data folder; tests and the window may name another). Saving asks for the library
// permission of kit::Permissions and writes a new JPEG beside the others. Main
// thread only.
class PhotoLibrary {
public:
    static constexpr const char* kUrlPrefix = "assets-library://asset/";
    static constexpr int kJpegQuality = 90;

    static std::filesystem::path folder();
    // An empty path brings back the default folder.
    static void setFolder(const std::filesystem::path& folder);

    // The pictures, oldest first (then by name).
    static std::vector<PhotoAsset> assets();
    // The picture of a link, only when it names a picture file right in the folder;
    // none for anything else (other folders, hidden files, "..").
    static std::optional<PhotoAsset> assetForURL(const std::string& url);
    // The picture decoded (Image::fromFile), with why not in the failure when one is given.
    static std::shared_ptr<Image> imageOf(const PhotoAsset& asset, Image::DecodeFailure* failure = nullptr);

    // Saves the picture as a new JPEG. The completion comes on a later main-loop
    // pass with an empty text, or with why the picture was not saved (no permission,
    // the folder cannot be written).
    static void saveImage(std::shared_ptr<const Image> image, std::function<void(const std::string& error)> completion);
};

}  // namespace tovik::kit
