/*
 * Manages the picture and thumbnail of an image message in memory, in the shared image cache and
 * as two files in the active account's history folder. A source picture is scaled to both sizes by
 * setup, compressed by generateImageData and written by saveImage and saveThumbnail, in that
 * order. File names and cache keys both derive from the message guid, so a change of guid has to
 * move the files too. Without a usable guid or history folder there is no path, and the file
 * operations then do nothing or report failure.
 */
#include "media/ImageMessage.h"

#include <filesystem>
#include <system_error>

#include "contacts/ChannelUser.h"
#include "foundation/Constants.h"
#include "foundation/FileImpl.h"
#include "foundation/Text.h"
#include "history/History.h"
#include "hub/Tovik.h"
#include "hub/events/MessageEvents.h"
#include "kit/log/Log.h"
#include "kit/storage/AtomicFile.h"
#include "media/ImageResize.h"
#include "media/Pixstash.h"
#include "signin/AccountManager.h"

namespace tovik {

ImageMessage::ImageMessage() : UnFinishedMessage(kType) {}

ImageMessage::ImageMessage(const std::string& guid) : UnFinishedMessage(kType) {
    // The base setter is called directly: the override would also try to rename files, and a
    // message under construction has no earlier ones.
    UnFinishedMessage::setMessageGuid(guid);
    setAuthor(ChannelUser::initWithName(""));
}

ImageMessage::ImageMessage(const std::shared_ptr<const kit::Image>& image, std::string source)
    : UnFinishedMessage(kType) {
    setImageSource(std::move(source));
    setAuthor(ChannelUser::initWithName(""));
    setup(image);
}

ImageMessage::~ImageMessage() { clearImageCache(); }

void ImageMessage::setup(const std::shared_ptr<const kit::Image>& image) {
    setImage(ImageResize::scaleImageWithSize(image, Constants::maxImageDimension()));
    // Scaled from the source picture, not from the reduced one, so quality is lost only once.
    setThumbnailImage(ImageResize::scaleThumbnailImageWithSize(image, Constants::maxThumbnailDimension()));
}

void ImageMessage::generateImageData() {
    auto picture = image();
    auto thumbnail = thumbnailImage();
    // Both pictures are needed; if one is missing, the data already held for either stays
    // unchanged.
    if (!picture || !thumbnail) {
        TLOG_ERROR("[IM] generateImageData: invalid image: i:{} t:{}", picture ? "set" : "nil",
                   thumbnail ? "set" : "nil");
        return;
    }
    setImageData(ImageResize::JPEGImageOfMaxSize(picture, kMaxJpegBytes));
    setThumbnailData(ImageResize::JPEGImageOfMaxSize(thumbnail, kMaxJpegBytes));
}

bool ImageMessage::saveImage() { return saveImageData(imageData(), getImagePath()); }

bool ImageMessage::saveThumbnail() { return saveImageData(thumbnailData(), getThumbnailPath()); }

bool ImageMessage::saveImageData(const std::vector<uint8_t>& data, const std::optional<std::string>& path) {
    std::lock_guard guard(lock_);
    if (!path) {
        TLOG_ERROR("[IM] saveMedia failed no path for {}", messageGuid());
        return false;
    }
    if (data.empty()) {
        TLOG_ERROR("[IM] saveMedia failed no data {}", *path);
        return false;
    }
    std::error_code ignored;
    // The error is ignored here because a folder that could not be made shows up as a failed write
    // just below.
    std::filesystem::create_directories(std::filesystem::path(*path).parent_path(), ignored);
    // Mode 0600 lets only the owning user read and write the file.
    if (!kit::storage::writeFileAtomically(*path, data, 0600)) {
        TLOG_ERROR("[IM] saveMedia failed {}", *path);
        return false;
    }
    return true;
}

// The guid becomes part of a file name. Allowing neither slash nor dot keeps a value such as
// "../x" from naming a file outside the media folder.
bool ImageMessage::isSafeId(const std::string& guid) {
    if (guid.empty()) return false;
    for (unsigned char c : guid) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_';
        if (!safe) return false;
    }
    return true;
}

void ImageMessage::setMessageGuid(std::string guid) {
    // A guid that differs only in case counts as the same, so the old spelling and file names
    // stay.
    if (guid.empty() || text::equalsIgnoreCase(guid, messageGuid())) return;
    std::lock_guard guard(lock_);
    // The old paths must be read before the base setter runs, since they are computed from the
    // current guid.
    const auto oldThumbnail = getThumbnailPath();
    const auto oldImage = getImagePath();
    UnFinishedMessage::setMessageGuid(std::move(guid));
    // An unsafe old or new id has no paths: its files are neither found nor made.
    const auto newThumbnail = getThumbnailPath();
    const auto newImage = getImagePath();
    if (oldThumbnail && newThumbnail) FileImpl::renameFile(*oldThumbnail, *newThumbnail);
    if (oldImage && newImage) FileImpl::renameFile(*oldImage, *newImage);
}

std::optional<std::string> ImageMessage::getPathForImage(const std::string& fileName) {
    const auto account = AccountManager::getActiveAccount();
    const auto folder = History::getHistoryPathForAccount(account.get());
    if (!folder) return std::nullopt;
    return *folder + "/media/" + fileName;
}

// Guid "AB-1" gives "/media/AB-1.jpg" for the picture and "/media/AB-1_tn.jpg" for the thumbnail,
// below the history folder.
std::optional<std::string> ImageMessage::pathForId(const std::string& guid, const char* suffix) {
    if (!isSafeId(guid)) return std::nullopt;
    return getPathForImage(guid + suffix);
}

std::optional<std::string> ImageMessage::getThumbnailPath() const { return pathForId(messageGuid(), "_tn.jpg"); }

std::optional<std::string> ImageMessage::getImagePath() const { return pathForId(messageGuid(), ".jpg"); }

std::shared_ptr<const kit::Image> ImageMessage::getImage() { return getImageFromFile(getImagePath()); }

std::shared_ptr<const kit::Image> ImageMessage::getThumbnailImage() { return getImageFromFile(getThumbnailPath()); }

std::shared_ptr<const kit::Image> ImageMessage::getImageFromFile(const std::optional<std::string>& path) {
    if (!path) return nullptr;
    std::lock_guard guard(lock_);
    const auto& cache = Pixstash::sharedImageCache();
    // The path is the cache key. A file that cannot be decoded is not stored, so the next call
    // tries it again.
    if (auto cached = cache->imageFromKey(*path)) return cached;
    std::shared_ptr<const kit::Image> decoded = kit::Image::fromFile(*path);
    if (decoded) cache->storeImage(decoded, *path);
    return decoded;
}

void ImageMessage::clearImageCache() {
    const auto& cache = Pixstash::sharedImageCache();
    cache->removeImageForKey(getImagePath(), false);
    cache->removeImageForKey(getThumbnailPath(), false);
}

// Releases what is held in memory and in the cache; the files stay, and getImage can load them
// again.
void ImageMessage::clearImageData() {
    clearImageCache();
    setImageData({});
    setThumbnailData({});
    setImage(nullptr);
    setThumbnailImage(nullptr);
}

bool ImageMessage::deleteMediaFiles() {
    std::lock_guard guard(lock_);
    const auto thumbnail = getThumbnailPath();
    const auto picture = getImagePath();
    bool thumbnailDeleted = false;
    // The result speaks for the thumbnail alone: a failure to delete the picture is not reported,
    // and without a path it is false.
    if (thumbnail) thumbnailDeleted = FileImpl::deleteItem(*thumbnail) == 0;
    if (picture) FileImpl::deleteItem(*picture);
    const auto& cache = Pixstash::sharedImageCache();
    cache->removeImageForKey(thumbnail);
    cache->removeImageForKey(picture);
    return thumbnailDeleted;
}

void ImageMessage::updateImageMessageFlags() {
    const auto& client = Tovik::getClient();
    const auto history = client->getHistory();
    if (!history) {
        TLOG_ERROR("[QC] updateImageMessageFlags History is not open - signedIn: {}", int(client->signedIn()));
        return;
    }
    if (!history->updateMediaItemFlags(*this)) {
        TLOG_ERROR("[QC] updateImageMessageFlags: failed to update HistoryItem flags for {}", messageGuid());
        return;
    }
    // Sent only once the flags are stored, so listeners that read the history on this event find
    // the new values.
    client->sendEvent(HistoryChangedEvent::initWithAdded({}, {}, {}));
}

bool ImageMessage::isChannel() const {
    const auto user = author();
    // A missing author and an author with an empty name both count as no channel.
    return user && !user->name().empty();
}

}  // namespace tovik
