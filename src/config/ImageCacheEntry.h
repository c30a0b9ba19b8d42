#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "kit/graphics/Image.h"

namespace tovik {

// One cached themed image under the file name it was asked for ("normal_button.png").
// Equality and hash go by the exact name; the cache order ignores case.
class ImageCacheEntry {
public:
    explicit ImageCacheEntry(std::string name, std::shared_ptr<const kit::Image> image = nullptr);

    std::string name() const;
    void setName(std::string name);
    std::shared_ptr<const kit::Image> image() const;
    void setImage(std::shared_ptr<const kit::Image> image);

    bool isEqual(const ImageCacheEntry* other) const;
    size_t hash() const;
    // -1, 0 or 1: both names upper-cased, then compared character by character; a
    // missing entry sorts first and two missing entries are equal.
    static int compare(const ImageCacheEntry* left, const ImageCacheEntry* right);

private:
    mutable std::mutex mutex_;
    std::string name_;
    std::shared_ptr<const kit::Image> image_;
};

}  // namespace tovik
