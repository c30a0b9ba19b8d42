/*
 * Turns an image name into a shared image, first from a process-wide cache, then by painting the
 * table's recipe, and last by decoding a file. The lock is held for the lookup and the insertion
 * but not while the image is made, so slow work blocks no other lookup, and two threads may make
 * the same image at once.
 */
#include "kit/graphics/NamedImages.h"

#include <filesystem>
#include <map>
#include <mutex>

#include "kit/bundle/Bundle.h"
#include "kit/graphics/ImagePainter.h"
#include "kit/graphics/ImageRecipe.h"
#include "kit/graphics/Screen.h"

namespace tovik::kit {

namespace {
struct Cache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const Image>> images;
};
Cache& cache() {
    static Cache c;
    return c;
}

bool isFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}
}  // namespace

std::string NamedImages::variantPath(const std::string& path, int scale) {
    std::filesystem::path p(path);
    std::string name = p.stem().string() + "@" + std::to_string(scale) + "x" + p.extension().string();
    return (p.parent_path() / name).string();
}

std::shared_ptr<const Image> NamedImages::loadForScreenScale(const std::string& path) {
    double screenScale = Screen::scale();
    // Scale 3.0 without an @3x file falls through to @2x, and so does 2.5 even if an @3x file
    // exists.
    if (screenScale == 3.0 && isFile(variantPath(path, 3))) return Image::fromFile(variantPath(path, 3), 3.0);
    if (screenScale >= 2.0 && isFile(variantPath(path, 2))) return Image::fromFile(variantPath(path, 2), 2.0);
    return Image::fromFile(path, 1.0);
}

std::shared_ptr<const Image> NamedImages::imageNamed(const std::string& name) {
    // Refusing separators and double dots keeps the path built below directly inside the images
    // folder.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) return nullptr;
    {
        std::lock_guard lock(cache().mutex);
        auto found = cache().images.find(name);
        if (found != cache().images.end()) return found->second;
    }
    std::shared_ptr<const Image> image;
    if (const ImageRecipe* recipe = ImageTable::shared().find(name)) {
        image = ImagePainter::paint(name, *recipe, Screen::scale());
    } else {
        std::string path = (Bundle::resourcesFolder() / kFolder / name).string();
        image = loadForScreenScale(path);
        // Like the platform, take any variant there is before giving up.
        for (int scale : {2, 3}) {
            if (image == nullptr && isFile(variantPath(path, scale)))
                image = Image::fromFile(variantPath(path, scale), scale);
        }
    }
    if (image != nullptr) {
        std::lock_guard lock(cache().mutex);
        // emplace leaves an entry already there, so the first image stored stays cached. Failures
        // are not stored, so a later call tries again.
        cache().images.emplace(name, image);
    }
    return image;
}

void NamedImages::clearCache() {
    std::lock_guard lock(cache().mutex);
    cache().images.clear();
}

}  // namespace tovik::kit
