/*
 * Forwards the contacts' picture calls unchanged to the shared Pixstash and keeps no state of its
 * own.
 */
#include "media/PixstashPictureCache.h"

#include "media/Pixstash.h"

namespace tovik {

std::shared_ptr<const kit::Image> PixstashPictureCache::imageFromKey(const std::optional<std::string>& key) {
    return Pixstash::sharedImageCache()->imageFromKey(key);
}

void PixstashPictureCache::storeImage(const std::shared_ptr<const kit::Image>& image,
                                      const std::optional<std::string>& key) {
    // This overload passes no encoded bytes and always asks for a file, which is then written as
    // JPEG from the picture in memory.
    Pixstash::sharedImageCache()->storeImage(image, key);
}

void PixstashPictureCache::removeImageForKey(const std::optional<std::string>& key, bool fromDisk) {
    Pixstash::sharedImageCache()->removeImageForKey(key, fromDisk);
}

double PixstashPictureCache::getImageTimeStampForKey(const std::optional<std::string>& key) {
    return Pixstash::sharedImageCache()->getImageTimeStampForKey(key);
}

}  // namespace tovik
