#pragma once

#include "contacts/PictureCache.h"

namespace tovik {

// The contacts' picture cache over the process's Pixstash, which each call reaches
// afresh, so that the Pixstash is still made at its first use.
class PixstashPictureCache final : public PictureCache {
public:
    std::shared_ptr<const kit::Image> imageFromKey(const std::optional<std::string>& key) override;
    void storeImage(const std::shared_ptr<const kit::Image>& image, const std::optional<std::string>& key) override;
    void removeImageForKey(const std::optional<std::string>& key, bool fromDisk) override;
    double getImageTimeStampForKey(const std::optional<std::string>& key) override;
};

}  // namespace tovik
