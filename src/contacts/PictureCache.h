#pragma once

#include "kit/ProcessSlot.h"

#include <memory>
#include <optional>
#include <string>

namespace tovik {

namespace kit {
class Image;
}

// What the profiles and conversations need of the process's picture cache (Pixstash),
// whose keys are picture addresses and conversation names: a look-up, a store, a
// removal and a file's time. The hub installs the cache when it starts; without one no
// picture is cached (the answers below). Any thread.
class PictureCache {
public:
    virtual ~PictureCache() = default;
    // From memory, else from the key's file.
    virtual std::shared_ptr<const kit::Image> imageFromKey(const std::optional<std::string>& /*key*/) { return nullptr; }
    // Kept in memory and written to the key's file.
    virtual void storeImage(const std::shared_ptr<const kit::Image>& /*image*/, const std::optional<std::string>& /*key*/) {}
    // Forgets the key's picture in memory and, with fromDisk, its file.
    virtual void removeImageForKey(const std::optional<std::string>& /*key*/, bool /*fromDisk*/) {}
    // When the key's file was written, seconds since 1970; 0 for no file.
    virtual double getImageTimeStampForKey(const std::optional<std::string>& /*key*/) { return 0; }

    // Replaces the process-wide cache (nullptr removes it).
    static void install(std::shared_ptr<PictureCache> cache) { kit::ProcessSlot<PictureCache>::set(std::move(cache)); }
    // The installed cache, else one that caches nothing.
    static std::shared_ptr<PictureCache> current() {
        if (auto cache = kit::ProcessSlot<PictureCache>::get()) return cache;
        static const auto* none = new std::shared_ptr<PictureCache>(std::make_shared<PictureCache>());
        return *none;
    }
};

}  // namespace tovik
