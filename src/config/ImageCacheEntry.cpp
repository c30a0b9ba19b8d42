#include "config/ImageCacheEntry.h"

#include <functional>

#include "foundation/Utils.h"

namespace tovik {

ImageCacheEntry::ImageCacheEntry(std::string name, std::shared_ptr<const kit::Image> image)
    : name_(std::move(name)), image_(std::move(image)) {}

std::string ImageCacheEntry::name() const {
    std::lock_guard lock(mutex_);
    return name_;
}

void ImageCacheEntry::setName(std::string name) {
    std::lock_guard lock(mutex_);
    name_ = std::move(name);
}

std::shared_ptr<const kit::Image> ImageCacheEntry::image() const {
    std::lock_guard lock(mutex_);
    return image_;
}

void ImageCacheEntry::setImage(std::shared_ptr<const kit::Image> image) {
    std::lock_guard lock(mutex_);
    image_ = std::move(image);
}

bool ImageCacheEntry::isEqual(const ImageCacheEntry* other) const {
    return other != nullptr && (other == this || other->name() == name());
}

size_t ImageCacheEntry::hash() const { return std::hash<std::string>{}(name()); }

int ImageCacheEntry::compare(const ImageCacheEntry* left, const ImageCacheEntry* right) {
    if (left == nullptr || right == nullptr) return left == right ? 0 : (left == nullptr ? -1 : 1);
    int order = Utils::toUpperCase(left->name()).compare(Utils::toUpperCase(right->name()));
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace tovik
