#include "media/Pixstash.h"

#include <chrono>
#include <system_error>

#include "foundation/StringHelper.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "kit/storage/DataFolders.h"

namespace tovik {

namespace {

bool isUsableKey(const std::optional<std::string>& key) { return key && !key->empty(); }

// File times are kept as the cache's own clock saw them, so that the manual clock of
// the tests and the wall clock agree with what getImageTimeStampForKey answers.
void setFileTime(const std::filesystem::path& path, double since1970) {
    using namespace std::chrono;
    auto system = system_clock::time_point(duration_cast<system_clock::duration>(duration<double>(since1970)));
    std::error_code error;
    std::filesystem::last_write_time(path, file_clock::from_sys(system), error);
    if (error) TLOG_WARN("[Pixstash] cannot set the time of {}: {}", path.string(), error.message());
}

double fileTime(const std::filesystem::path& path) {
    using namespace std::chrono;
    std::error_code error;
    auto written = std::filesystem::last_write_time(path, error);
    if (error) return 0;
    auto system = file_clock::to_sys(written);
    return duration<double>(system.time_since_epoch()).count();
}

}  // namespace

const std::shared_ptr<Pixstash>& Pixstash::sharedImageCache() {
    static auto* cache = new std::shared_ptr<Pixstash>(std::make_shared<Pixstash>());
    return *cache;
}

std::filesystem::path Pixstash::pathForKey(const std::string& key) const {
    return kit::storage::cachesFolder() / "Pixstash" / (StringHelper::md5hex(key) + ".png");
}

bool Pixstash::isInMemory(const std::string& key) const {
    std::lock_guard guard(lock_);
    return memory_.count(key) != 0;
}

std::shared_ptr<const kit::Image> Pixstash::imageFromKey(const std::optional<std::string>& key) {
    if (!isUsableKey(key)) return nullptr;
    std::lock_guard guard(lock_);
    if (auto found = memory_.find(*key); found != memory_.end()) return found->second;
    std::shared_ptr<const kit::Image> image = kit::Image::fromFile(pathForKey(*key).string());
    if (image) memory_[*key] = image;
    return image;
}

void Pixstash::storeImage(const std::shared_ptr<const kit::Image>& image, const std::optional<std::string>& key) {
    if (!image || !isUsableKey(key)) return;
    std::lock_guard guard(lock_);
    memory_[*key] = image;
    auto path = pathForKey(*key);
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (!image->writeAtomically(path.string())) {
        TLOG_ERROR("[Pixstash] cannot write the picture of {}", *key);
        return;
    }
    setFileTime(path, kit::Clock::now());
}

void Pixstash::removeImageForKey(const std::optional<std::string>& key) { removeImageForKey(key, true); }

void Pixstash::removeImageForKey(const std::optional<std::string>& key, bool fromDisk) {
    if (!isUsableKey(key)) return;
    std::lock_guard guard(lock_);
    memory_.erase(*key);
    if (!fromDisk) return;
    std::error_code error;
    std::filesystem::remove(pathForKey(*key), error);
}

double Pixstash::getImageTimeStampForKey(const std::optional<std::string>& key) {
    if (!isUsableKey(key)) return 0;
    std::lock_guard guard(lock_);
    return fileTime(pathForKey(*key));
}

}  // namespace tovik
