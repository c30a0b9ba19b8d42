/*
 * Keeps decoded pictures in a map and their encoded bytes in one file per key. A store fills the
 * map at once and queues the file write; a look-up tries the map first, then decodes the file and
 * puts the result back into the map. Queued writes carry a generation and a sequence number, by
 * which clearing and removal cancel them without touching the queue. filesLock_ orders writes
 * against removals, memoryLock_ guards both maps, and filesLock_ is taken first where both are
 * needed. The cleaners work from a fresh listing of the folder and the file times.
 */
#include "media/Pixstash.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "foundation/StringHelper.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "kit/storage/AtomicFile.h"
#include "kit/storage/DataFolders.h"
#include "kit/ui/ApplicationState.h"

namespace tovik {

namespace fs = std::filesystem;

namespace {

// An empty key counts as no key throughout the cache.
bool isUsableKey(const std::optional<std::string>& key) { return key && !key->empty(); }

// File times follow kit::Clock, so that the tests' manual clock and the wall
// clock agree with what the time stamps and the expiry read.
void setFileTime(const fs::path& path, double since1970) {
    using namespace std::chrono;
    auto system = system_clock::time_point(duration_cast<system_clock::duration>(duration<double>(since1970)));
    std::error_code error;
    fs::last_write_time(path, file_clock::from_sys(system), error);
    if (error) TLOG_WARN("[Pixstash] cannot set the time of {}: {}", path.string(), error.message());
}

// Gives 0, the start of 1970, when the time cannot be read, so such a file ranks as the oldest in
// the cleaners' comparisons.
double fileTime(const fs::path& path) {
    using namespace std::chrono;
    std::error_code error;
    auto written = fs::last_write_time(path, error);
    if (error) return 0;
    return duration<double>(file_clock::to_sys(written).time_since_epoch()).count();
}

struct DiskEntry {
    fs::path path;
    double time;
    uint64_t size;
};

std::vector<DiskEntry> listFiles(const fs::path& folder) {
    std::vector<DiskEntry> entries;
    std::error_code error;
    // The error_code overloads keep a missing folder or a file that vanishes during the walk from
    // throwing; an error of the iterator itself ends the list early, with the entries found so
    // far.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code sizeError;
        // Also false when the file's state cannot be read, so a file deleted meanwhile is skipped.
        if (!it->is_regular_file(sizeError)) continue;
        const auto size = it->file_size(sizeError);
        if (sizeError) continue;
        entries.push_back({it->path(), fileTime(it->path()), size});
    }
    return entries;
}

}  // namespace

const std::shared_ptr<Pixstash>& Pixstash::sharedImageCache() {
    // The pointer is never deleted, so no destructor runs at exit while queues or observers may
    // still use the cache. It has to be a shared_ptr, because the queued work depends on
    // weak_from_this.
    static auto* cache = new std::shared_ptr<Pixstash>(std::make_shared<Pixstash>());  // lives for the process
    return *cache;
}

Pixstash::Pixstash()
    : diskCachePath_(kit::storage::cachesFolder() / "ImageCache"),
      cacheInQueue_(kit::DispatchQueue::makeSerial("Pixstash.cacheIn")),
      cacheOutQueue_(kit::DispatchQueue::makeSerial("Pixstash.cacheOut")) {
    std::error_code error;
    fs::create_directories(diskCachePath_, error);
    auto& center = kit::ui::NotificationCenter::defaultCenter();
    // The observers capture the bare this pointer, which is why the destructor has to remove each
    // of them.
    auto clear = [this](const kit::ui::Notification&) { clearMemory(); };
    observers_.push_back(center.addObserver(kit::ui::ApplicationState::kDidReceiveMemoryWarningNotification, clear));
    observers_.push_back(center.addObserver(kit::ui::ApplicationState::kDidEnterBackgroundNotification, clear));
    observers_.push_back(center.addObserver(kit::ui::ApplicationState::kWillTerminateNotification,
                                            [this](const kit::ui::Notification&) { cleanDisk(); }));
}

Pixstash::~Pixstash() {
    for (auto id : observers_) kit::ui::NotificationCenter::defaultCenter().removeObserver(id);
}

fs::path Pixstash::cachePathForKey(const std::string& key) const { return diskCachePath_ / StringHelper::md5hex(key); }

bool Pixstash::isInMemory(const std::string& key) const {
    std::lock_guard guard(memoryLock_);
    return memCache_.count(key) != 0;
}

// Takes memoryLock_, which is not recursive, so the caller must not hold it.
void Pixstash::remember(const std::string& key, const std::shared_ptr<const kit::Image>& image) {
    std::lock_guard guard(memoryLock_);
    memCache_[key] = image;
}

double Pixstash::scaleForKey(const std::string& key) {
    // Without this test the unsigned subtraction below would wrap around and substr would throw.
    if (key.size() < 8) return 1.0;
    return key.substr(key.size() - 8, 5).find("@2x.") != std::string::npos ? 2.0 : 1.0;
}

std::shared_ptr<const kit::Image> Pixstash::decodeFile(const std::string& key) const {
    auto bytes = kit::storage::readWholeFile(cachePathForKey(key));
    if (!bytes) return nullptr;
    return kit::Image::decode(*bytes, scaleForKey(key));
}

void Pixstash::storeImage(const std::shared_ptr<const kit::Image>& image,
                          const std::optional<std::vector<uint8_t>>& imageData, const std::optional<std::string>& key,
                          bool toDisk) {
    if (!image || !isUsableKey(key)) return;
    // Comes before the queued write, which has no picture of its own and looks it up in memory
    // when no bytes were given.
    remember(*key, image);
    if (!toDisk) return;
    // Read now and not when the write runs, so that a clearing in between makes the two
    // generations differ.
    const uint64_t generation = writeGeneration_.load();
    // fetch_add returns the old value, so adding 1 gives this write its own number, and the first
    // write is number 1.
    const uint64_t sequence = writeSequence_.fetch_add(1) + 1;
    std::weak_ptr<Pixstash> weak = weak_from_this();
    cacheInQueue_->async([weak, generation, sequence, key = *key, imageData] {
        if (auto self = weak.lock()) self->writeUnlessDropped(key, imageData, generation, sequence);
    });
}

void Pixstash::writeUnlessDropped(const std::string& key, const std::optional<std::vector<uint8_t>>& data,
                                  uint64_t generation, uint64_t sequence) {
    // The lock spans the check and the write. If it were taken only for the write, a removal could
    // slip in after the check and the file would reappear.
    std::lock_guard files(filesLock_);
    if (writeGeneration_.load() != generation || removedAfter(key, sequence)) return;
    storeKeyWithDataToDisk(key, data);
}

void Pixstash::storeImage(const std::shared_ptr<const kit::Image>& image, const std::optional<std::string>& key) {
    storeImage(image, std::nullopt, key, true);
}

void Pixstash::storeImage(const std::shared_ptr<const kit::Image>& image, const std::optional<std::string>& key,
                          bool toDisk) {
    storeImage(image, std::nullopt, key, toDisk);
}

void Pixstash::storeKeyWithDataToDisk(const std::string& key, const std::optional<std::vector<uint8_t>>& data) {
    std::vector<uint8_t> bytes;
    // Bytes that are given but empty do not fall back to JPEG: nothing is written.
    if (data) {
        bytes = *data;
    } else if (auto image = imageFromKey(key, true)) {
        bytes = image->jpegData(100);
    }
    if (bytes.empty()) return;
    std::error_code error;
    // Repeated for each write, since the folder may have been deleted after the constructor made
    // it.
    fs::create_directories(diskCachePath_, error);
    const auto path = cachePathForKey(key);
    // Mode 0600 lets only the owner read and write the file.
    if (!kit::storage::writeFileAtomically(path, bytes, 0600)) {
        TLOG_ERROR("[Pixstash] cannot write the picture of {}", key);
        return;
    }
    // The write leaves the system's time on the file, whereas cleanDisk compares with kit::Clock,
    // so the time is set afterwards.
    setFileTime(path, kit::Clock::now());
}

// The queue is serial, so an empty block run synchronously returns only after the blocks queued
// before it.
void Pixstash::flushDiskWrites() { cacheInQueue_->sync([] {}); }

std::shared_ptr<const kit::Image> Pixstash::imageFromKey(const std::optional<std::string>& key) {
    return imageFromKey(key, true);
}

std::shared_ptr<const kit::Image> Pixstash::imageFromKey(const std::optional<std::string>& key, bool fromDisk) {
    if (!isUsableKey(key)) return nullptr;
    {
        // The lock ends before the decoding below, so slow file reading does not hold up other
        // threads, and remember can take it again. Two threads missing the same key may both
        // decode it; the later result stays in the map.
        std::lock_guard guard(memoryLock_);
        if (auto found = memCache_.find(*key); found != memCache_.end()) return found->second;
    }
    if (!fromDisk) return nullptr;
    auto image = decodeFile(*key);
    if (image) remember(*key, image);
    return image;
}

void Pixstash::queryDiskCacheForKey(const std::optional<std::string>& key,
                                    const std::weak_ptr<PixstashDelegate>& delegate, std::any userInfo) {
    auto listener = delegate.lock();
    if (!listener) return;
    // This answer, like the memory hit below, comes before the call returns, so a delegate must be
    // ready for it already.
    if (!isUsableKey(key)) {
        listener->imageCacheDidNotFindImageForKey(*this, std::nullopt, userInfo);
        return;
    }
    if (auto image = imageFromKey(key, false)) {
        listener->imageCacheDidFindImage(*this, image, *key, userInfo);
        return;
    }
    std::weak_ptr<Pixstash> weak = weak_from_this();
    // Only weak pointers cross the queues: a cache or delegate that goes away in the meantime is
    // not kept alive, and then no answer is given.
    cacheOutQueue_->async([weak, delegate, key = *key, userInfo = std::move(userInfo)] {
        auto self = weak.lock();
        if (!self) return;
        std::shared_ptr<const kit::Image> image = self->decodeFile(key);
        kit::DispatchQueue::main()->async([weak, delegate, key, userInfo, image] {
            auto cache = weak.lock();
            auto listener = delegate.lock();
            if (!cache || !listener) return;
            if (!image) {
                listener->imageCacheDidNotFindImageForKey(*cache, key, userInfo);
                return;
            }
            // The map is filled on the main thread just before the answer, so the delegate already
            // finds the picture in memory.
            cache->remember(key, image);
            listener->imageCacheDidFindImage(*cache, image, key, userInfo);
        });
    });
}

void Pixstash::removeImageForKey(const std::optional<std::string>& key) { removeImageForKey(key, true); }

void Pixstash::removeImageForKey(const std::optional<std::string>& key, bool fromDisk) {
    if (!isUsableKey(key)) return;
    {
        std::lock_guard guard(memoryLock_);
        memCache_.erase(*key);
    }
    if (!fromDisk) return;
    std::lock_guard files(filesLock_);
    // A write of the key still queued would bring the file back after the removal.
    const uint64_t sequence = writeSequence_.load();
    {
        // Marks the writes numbered up to this value as dropped. With writes 5 and 6 queued the
        // mark is 6, so both are skipped, while a later store gets number 7 and is written.
        std::lock_guard guard(memoryLock_);
        removedAt_[*key] = sequence;
    }
    std::weak_ptr<Pixstash> weak = weak_from_this();
    // Runs behind the writes already in the queue and takes the mark away, so that removedAt_ does
    // not grow with each removed key. A mark with another number belongs to a later removal and
    // stays until that one's own block runs.
    cacheInQueue_->async([weak, key = *key, sequence] {
        auto self = weak.lock();
        if (!self) return;
        std::lock_guard guard(self->memoryLock_);
        if (auto found = self->removedAt_.find(key); found != self->removedAt_.end() && found->second == sequence)
            self->removedAt_.erase(found);
    });
    std::error_code error;
    fs::remove(cachePathForKey(*key), error);
}

bool Pixstash::removedAfter(const std::string& key, uint64_t sequence) const {
    std::lock_guard guard(memoryLock_);
    auto found = removedAt_.find(key);
    return found != removedAt_.end() && found->second >= sequence;
}

double Pixstash::getImageTimeStampForKey(const std::optional<std::string>& key) {
    if (!isUsableKey(key)) return 0;
    return fileTime(cachePathForKey(*key));
}

void Pixstash::clearMemory() {
    // Drops queued writes that carry their own bytes as well as those that would have encoded the
    // picture from memory.
    cancelQueuedWrites();
    std::lock_guard guard(memoryLock_);
    memCache_.clear();
}

void Pixstash::clearDisk() {
    std::lock_guard files(filesLock_);
    // Done under filesLock_: a write waiting for that lock checks its generation only once it has
    // it, and then sees the new one.
    cancelQueuedWrites();
    std::error_code error;
    fs::remove_all(diskCachePath_, error);
    fs::create_directories(diskCachePath_, error);
}

void Pixstash::cleanDisk() {
    const double expired = kit::Clock::now() - kMaxCacheAgeSeconds;
    for (const auto& entry : listFiles(diskCachePath_)) {
        // A file exactly at the limit is deleted too: at clock time 1800000000 the limit is
        // 1768464000, and files with that time or an earlier one go.
        if (entry.time > expired) continue;
        std::error_code error;
        fs::remove(entry.path, error);
    }
}

int32_t Pixstash::getSize() {
    uint64_t total = 0;
    for (const auto& entry : listFiles(diskCachePath_)) total += entry.size;
    // Capped so that the cast cannot overflow; a cache of 3 GiB reports 2147483647.
    return int32_t(std::min<uint64_t>(total, INT32_MAX));
}

int32_t Pixstash::getDiskCount() { return int32_t(std::min<size_t>(listFiles(diskCachePath_).size(), INT32_MAX)); }

uint64_t Pixstash::findDiskUsage() {
    uint64_t total = 0;
    for (const auto& entry : listFiles(diskCachePath_)) total += entry.size;
    TLOG_INFO("Image cache is: {} MB", total >> 20);
    return total;
}

void Pixstash::cleanDiskBySize() {
    const uint64_t before = findDiskUsage();
    // diskUsage() gives the result of the last run of this method and 0 before the first; stores
    // and removals do not update it.
    diskUsage_ = before;
    if (before <= kCleanAboveBytes) {
        TLOG_INFO("Image Cache cleanup not required");
        return;
    }
    auto entries = listFiles(diskCachePath_);
    // Oldest first. Four files of 3 MiB make 12 MiB, above the 10 MiB threshold; deleting goes to
    // 9, 6 and 3 MiB and stops there, leaving the newest file.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const DiskEntry& a, const DiskEntry& b) { return a.time < b.time; });
    uint64_t usage = before;
    for (const auto& entry : entries) {
        if (usage <= kCleanDownToBytes) break;
        std::error_code error;
        // Only a file really deleted lowers the count. The minimum prevents an unsigned wrap,
        // since this listing is newer than the one behind usage and may hold larger files.
        if (fs::remove(entry.path, error)) usage -= std::min(usage, entry.size);
    }
    diskUsage_ = usage;
    TLOG_INFO("Cache disk usage reached {} KB, cleaned to {} KB", before >> 10, usage >> 10);
}

}  // namespace tovik
