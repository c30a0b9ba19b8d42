#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "kit/graphics/Image.h"

namespace tovik {

// The image cache of pictures received or downloaded: pictures in memory and as PNG
// files under the caches folder, keyed by their address text (or, for generated
// conversation pictures, the conversation's name). A file's name is the MD5 of its
// key, so no key can reach outside the cache folder. Any thread; one lock guards
// the memory map and the files.
class Pixstash {
public:
    static const std::shared_ptr<Pixstash>& sharedImageCache();

    // The picture from memory, else from its file (then kept in memory); nullptr when
    // neither holds one.
    std::shared_ptr<const kit::Image> imageFromKey(const std::optional<std::string>& key);
    // Keeps the picture in memory and writes its file; the file's time becomes the
    // store time.
    void storeImage(const std::shared_ptr<const kit::Image>& image, const std::optional<std::string>& key);
    void removeImageForKey(const std::optional<std::string>& key);
    // Drops the picture from memory, and deletes its file when fromDisk is set.
    void removeImageForKey(const std::optional<std::string>& key, bool fromDisk);
    // When the key's file was written, seconds since 1970; 0 for no key or no file.
    double getImageTimeStampForKey(const std::optional<std::string>& key);

    // The file that holds (or would hold) the key's picture.
    std::filesystem::path pathForKey(const std::string& key) const;
    bool isInMemory(const std::string& key) const;

private:
    mutable std::mutex lock_;
    std::map<std::string, std::shared_ptr<const kit::Image>> memory_;
};

}  // namespace tovik
