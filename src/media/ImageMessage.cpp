#include "media/ImageMessage.h"

#include <cerrno>
#include <cstring>

#include "contacts/ChannelUser.h"
#include "foundation/FileImpl.h"
#include "foundation/Text.h"
#include "history/History.h"
#include "kit/graphics/Image.h"
#include "kit/log/Log.h"
#include "media/Pixstash.h"
#include "signin/AccountManager.h"

namespace tovik {

namespace {

constexpr const char* kImageSuffix = ".jpg";
constexpr const char* kThumbnailSuffix = "_tn.jpg";

// Deletes one media file; a failure other than a missing file is logged.
bool deleteMediaFile(const std::optional<std::string>& path) {
    if (!path) return false;
    const int error = FileImpl::deleteItem(*path);
    if (error != 0 && error != ENOENT)
        TLOG_ERROR("[IM] deleteMediaFiles: cannot delete {}: {}", *path, std::strerror(error));
    return error == 0;
}

}  // namespace

ImageMessage::ImageMessage() : UnFinishedMessage(kType) {}

ImageMessage::~ImageMessage() {
    // The cached pictures of a record that is gone are not kept in memory.
    auto& cache = Pixstash::sharedImageCache();
    cache->removeImageForKey(getImagePath(), false);
    cache->removeImageForKey(getThumbnailPath(), false);
}

std::shared_ptr<ImageMessage> ImageMessage::initWithGuid(const std::string& guid) {
    auto message = std::make_shared<ImageMessage>();
    message->UnFinishedMessage::setMessageGuid(guid);
    message->setAuthor(std::make_shared<ChannelUser>(std::string(), std::nullopt, 0));
    return message;
}

bool ImageMessage::isChannel() const {
    auto user = author();
    return user && !user->name().empty();
}

bool ImageMessage::isSafeGuid(const std::string& guid) {
    if (guid.empty()) return false;
    for (char c : guid)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
    return true;
}

std::optional<std::string> ImageMessage::getPathForImage(const std::string& fileName) const {
    auto account = AccountManager::getActiveAccount();
    auto folder = History::getHistoryPathForAccount(account.get());
    if (!folder) return std::nullopt;
    return *folder + "/media/" + fileName;
}

std::optional<std::string> ImageMessage::getImagePath() const {
    const std::string guid = messageGuid();
    if (!isSafeGuid(guid)) return std::nullopt;
    return getPathForImage(guid + kImageSuffix);
}

std::optional<std::string> ImageMessage::getThumbnailPath() const {
    const std::string guid = messageGuid();
    if (!isSafeGuid(guid)) return std::nullopt;
    return getPathForImage(guid + kThumbnailSuffix);
}

void ImageMessage::setMessageGuid(std::string guid) {
    std::lock_guard guard(lock_);
    if (text::equalsIgnoreCase(guid, messageGuid())) return;
    const auto oldThumbnail = getThumbnailPath();
    const auto oldImage = getImagePath();
    UnFinishedMessage::setMessageGuid(std::move(guid));
    const auto newThumbnail = getThumbnailPath();
    const auto newImage = getImagePath();
    if (oldThumbnail && newThumbnail) FileImpl::renameFile(*oldThumbnail, *newThumbnail);
    if (oldImage && newImage) FileImpl::renameFile(*oldImage, *newImage);
}

std::shared_ptr<const kit::Image> ImageMessage::getImageFromFile(const std::optional<std::string>& path) const {
    if (!path) return nullptr;
    std::lock_guard guard(lock_);
    auto& cache = Pixstash::sharedImageCache();
    if (auto cached = cache->imageFromKey(path)) return cached;
    std::shared_ptr<const kit::Image> image = kit::Image::fromFile(*path);
    if (image) cache->storeImage(image, path);
    return image;
}

std::shared_ptr<const kit::Image> ImageMessage::getImage() const { return getImageFromFile(getImagePath()); }

std::shared_ptr<const kit::Image> ImageMessage::getThumbnailImage() const {
    return getImageFromFile(getThumbnailPath());
}

bool ImageMessage::deleteMediaFiles() {
    std::lock_guard guard(lock_);
    const auto image = getImagePath();
    const auto thumbnail = getThumbnailPath();
    deleteMediaFile(image);
    const bool deleted = deleteMediaFile(thumbnail);
    auto& cache = Pixstash::sharedImageCache();
    cache->removeImageForKey(image);
    cache->removeImageForKey(thumbnail);
    return deleted;
}

}  // namespace tovik
