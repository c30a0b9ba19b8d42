/*
 * Lists and resolves pictures straight from the folder, and saves new ones into it as numbered
 * JPEG files. Listing and links share assetAt(), so both accept the same files. saveImage() does
 * its checks, encoding and writing on the calling thread and only hands the result to the main
 * queue.
 */
#include "kit/media/PhotoLibrary.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>

#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"
#include "kit/media/LibraryFolder.h"
#include "kit/permissions/Permissions.h"
#include "kit/storage/AtomicFile.h"

namespace tovik::kit {

namespace fs = std::filesystem;

namespace {

LibraryFolder& library() {
    static LibraryFolder folder("Photos");
    return folder;
}

bool isPictureName(const fs::path& path) {
    std::string extension = path.extension().string();
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes of a non-ASCII name can be. ".JPG" and ".jpg" both pass.
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg";
}

std::optional<PhotoAsset> assetAt(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error) || !isPictureName(path)) return std::nullopt;
    struct stat facts {};
    // The date is the file's last modification, with nanoseconds as the fraction: 100 s and
    // 500000000 ns give 100.5. If stat fails it is 0, which sorts the picture first.
    double seconds = ::stat(path.c_str(), &facts) == 0 ? double(facts.st_mtim.tv_sec) + facts.st_mtim.tv_nsec / 1e9 : 0;
    return PhotoAsset{PhotoLibrary::kUrlPrefix + path.filename().string(), path, seconds};
}

}  // namespace

fs::path PhotoLibrary::folder() { return library().path(); }

void PhotoLibrary::setFolder(const fs::path& folder) { library().choose(folder); }

std::vector<PhotoAsset> PhotoLibrary::assets() {
    std::vector<PhotoAsset> found;
    for (const auto& path : library().visibleEntries()) {
        if (auto asset = assetAt(path)) found.push_back(*asset);
    }
    // Oldest first; pictures with equal dates are ordered by path, so the result does not depend
    // on the directory's own order.
    std::sort(found.begin(), found.end(), [](const PhotoAsset& a, const PhotoAsset& b) {
        return a.creationDate != b.creationDate ? a.creationDate < b.creationDate : a.path < b.path;
    });
    return found;
}

std::optional<PhotoAsset> PhotoLibrary::assetForURL(const std::string& url) {
    const auto path = library().fileForUrl(url, kUrlPrefix);
    if (!path) return std::nullopt;
    return assetAt(*path);
}

std::shared_ptr<Image> PhotoLibrary::imageOf(const PhotoAsset& asset, Image::DecodeFailure* failure) {
    return Image::fromFile(asset.path.string(), 1.0, failure);
}

// An empty text passed to the completion means success; otherwise it holds the reason. The steps
// are chained so that the first obstacle sets it: access, then a missing picture, then encoding or
// writing.
void PhotoLibrary::saveImage(std::shared_ptr<const Image> image, std::function<void(const std::string&)> completion) {
    std::string failure;
    auto status = Permissions::status(Permissions::Kind::PhotoLibrary);
    if (status == Permissions::Status::Denied || status == Permissions::Status::Restricted) {
        failure = "No access to the photo library";
    } else if (image == nullptr) {
        failure = "No picture to save";
    } else {
        std::error_code error;
        // The error is not looked at here, since the write below decides the outcome.
        fs::create_directories(folder(), error);
        fs::path path;
        // Takes the lowest free number: with IMG_0001.jpg and IMG_0003.jpg present, the new file
        // is IMG_0002.jpg. The empty path lets the first round run, and numbers above 9999 simply
        // grow wider.
        for (int n = 1; path.empty() || fs::exists(path, error); ++n) path = folder() / fmt::format("IMG_{:04d}.jpg", n);
        std::vector<uint8_t> bytes = image->jpegData(kJpegQuality);
        // With no encoded bytes the write is skipped and failure is still empty, which is how the
        // next line tells an encoding problem from a write that gave its own reason. Mode 0600
        // leaves the file to its owner alone.
        if (bytes.empty() || !storage::writeFileAtomically(path, bytes, 0600, &failure)) {
            if (failure.empty()) failure = "The picture could not be encoded";
            TLOG_WARN("[Photos] A picture was not saved: {}", failure);
        }
    }
    // Queued even when the save was refused at once, so the completion is not called from inside
    // saveImage(). The text is captured by copy because the local is gone by then.
    if (completion) DispatchQueue::main()->async([completion, failure] { completion(failure); });
}

}  // namespace tovik::kit
