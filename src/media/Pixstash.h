#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/Image.h"
#include "kit/ui/NotificationCenter.h"

namespace tovik {

class Pixstash;

// Hears the answer of an asynchronous look-up, on the main thread.
class PixstashDelegate {
public:
    virtual ~PixstashDelegate() = default;
    virtual void imageCacheDidFindImage(Pixstash&, const std::shared_ptr<const kit::Image>&, const std::string&,
                                        const std::any&) {}
    virtual void imageCacheDidNotFindImageForKey(Pixstash&, const std::optional<std::string>&, const std::any&) {}
};

// The process-wide cache of pictures by a key text (a file path, a picture address,
// a conversation's name): in memory, and one file per key in the caches folder's
// "ImageCache", named by the key's MD5 in hexadecimal without an extension, so no
// key can reach outside that folder. A file's time is the cache's clock at its
// write. Disk writes run one at a time on their own queue and never block the
// caller; clearing the memory cancels the writes not yet started. Any thread.
class Pixstash : public std::enable_shared_from_this<Pixstash> {
public:
    static constexpr double kMaxCacheAgeSeconds = 31536000;  // 365 days
    static constexpr uint64_t kCleanAboveBytes = 10485760;   // 10 MiB
    static constexpr uint64_t kCleanDownToBytes = 5242880;   // 5 MiB

    static const std::shared_ptr<Pixstash>& sharedImageCache();
    Pixstash();
    ~Pixstash();
    Pixstash(const Pixstash&) = delete;
    Pixstash& operator=(const Pixstash&) = delete;

    // Keeps the picture in memory and, with toDisk, queues its file: the given bytes,
    // else the picture as JPEG at full quality. Nothing without a picture or key.
    void storeImage(const std::shared_ptr<const kit::Image>& image,
                    const std::optional<std::vector<uint8_t>>& imageData, const std::optional<std::string>& key,
                    bool toDisk);
    void storeImage(const std::shared_ptr<const kit::Image>& image, const std::optional<std::string>& key);
    void storeImage(const std::shared_ptr<const kit::Image>& image, const std::optional<std::string>& key, bool toDisk);

    // From memory, else (fromDisk) decoded from the key's file and kept in memory.
    std::shared_ptr<const kit::Image> imageFromKey(const std::optional<std::string>& key);
    std::shared_ptr<const kit::Image> imageFromKey(const std::optional<std::string>& key, bool fromDisk);
    // A memory hit answers at once on the caller's thread; otherwise the file is read
    // on the look-up queue and the answer comes on the main thread. No delegate: nothing.
    void queryDiskCacheForKey(const std::optional<std::string>& key, const std::weak_ptr<PixstashDelegate>& delegate,
                              std::any userInfo);

    void removeImageForKey(const std::optional<std::string>& key);
    void removeImageForKey(const std::optional<std::string>& key, bool fromDisk);
    // When the key's file was written, seconds since 1970; 0 for no key or no file.
    double getImageTimeStampForKey(const std::optional<std::string>& key);

    void clearMemory();
    // Cancels the queued writes and empties the folder.
    void clearDisk();
    // Deletes the files last written kMaxCacheAgeSeconds ago or earlier.
    void cleanDisk();
    // Above kCleanAboveBytes, deletes the oldest files until kCleanDownToBytes remain.
    void cleanDiskBySize();
    int32_t getSize();
    int32_t getDiskCount();
    uint64_t findDiskUsage();
    uint64_t diskUsage() const { return diskUsage_.load(); }

    std::filesystem::path cachePathForKey(const std::string& key) const;
    const std::filesystem::path& diskCachePath() const { return diskCachePath_; }
    bool isInMemory(const std::string& key) const;
    // The serial queue of the disk writes.
    const std::shared_ptr<kit::DispatchQueue>& cacheInQueue() const { return cacheInQueue_; }
    // Waits until the disk writes queued so far have run (or been cancelled).
    void flushDiskWrites();

    // The scale a file is decoded at: 2.0 for a key whose "@2x." stands within the
    // five characters that start eight before its end, else 1.0.
    static double scaleForKey(const std::string& key);

private:
    void storeKeyWithDataToDisk(const std::string& key, const std::optional<std::vector<uint8_t>>& data);
    // A queued write (on cacheInQueue_), unless cancelled or its key removed since.
    void writeUnlessDropped(const std::string& key, const std::optional<std::vector<uint8_t>>& data,
                            uint64_t generation, uint64_t sequence);
    std::shared_ptr<const kit::Image> decodeFile(const std::string& key) const;
    void remember(const std::string& key, const std::shared_ptr<const kit::Image>& image);
    void cancelQueuedWrites() { writeGeneration_.fetch_add(1); }
    // Whether the key was removed after the write of that sequence number was queued.
    bool removedAfter(const std::string& key, uint64_t sequence) const;

    const std::filesystem::path diskCachePath_;
    const std::shared_ptr<kit::DispatchQueue> cacheInQueue_;
    const std::shared_ptr<kit::DispatchQueue> cacheOutQueue_;
    std::atomic<uint64_t> diskUsage_{0};
    // A queued write runs only while the generation it was queued in lasts.
    std::atomic<uint64_t> writeGeneration_{0};
    std::atomic<uint64_t> writeSequence_{0};  // of the last write queued
    // Held by a write from its look at the cancellations to its file in place, and by
    // a removal or a clearing of the disk, so that neither comes between them and
    // leaves a removed picture's file behind. Taken before memoryLock_.
    std::mutex filesLock_;
    mutable std::mutex memoryLock_;
    std::map<std::string, std::shared_ptr<const kit::Image>> memCache_;
    // Keys removed from disk while writes may wait: the write sequence at removal.
    std::map<std::string, uint64_t> removedAt_;
    std::vector<kit::ui::NotificationCenter::ObserverId> observers_;
};

}  // namespace tovik
