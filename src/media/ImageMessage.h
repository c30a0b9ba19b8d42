#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "contacts/LockedField.h"
#include "voice/UnFinishedMessage.h"

namespace tovik {

class ChannelUser;
namespace kit {
class Image;
}

// Progress and failure bits of a picture message.
enum ImageMessageFlags : int32_t {
    IF_NONE = 0,
    IF_THUMBNAIL_UPLOADED = 0x1,
    IF_IMAGE_UPLOADED = 0x2,
    IF_CLIENT_NOTIFICATION = 0x4,
    IF_CLIENT_NOTIFIED = 0x8,
    IF_CLIENT_DOWNLOADED = 0x10,
    IF_CLIENT_NOTIFY_FAILED = 0x20,
    IF_THUMBNAIL_DOWNLOADED = 0x40,
    IF_IMAGE_DOWNLOADED = 0x80,
    IF_RECEIPT_SENT = 0x100,
    IF_THUMBNAIL_UPLOAD_FAILED = 0x200,
    IF_IMAGE_UPLOAD_FAILED = 0x400,
    IF_REMOVE_IMAGE_FAILED = 0x800,
    IF_THUMBNAIL_DOWNLOAD_FAILED = 0x1000,
    IF_IMAGE_DOWNLOAD_FAILED = 0x2000,
    IF_RECEIPT_FAILED = 0x4000,
    IF_NOT_AUTHORIZED = 0x8000,
    IF_NEEDS_REVIEW = 0x10000,
    IF_IMAGE_APPROVED = 0x20000,
    IF_IMAGE_DECLINED = 0x40000,
    IF_OFFLINE = 0x80000,
    IF_CREATED_OFFLINE = 0x100000,
    IF_THUMBNAIL_SENT = 0x200000,
};

// One picture message, sent or received: its guid, progress bits, retry count,
// media servers, moderation data and author, its JPEG bytes and its two files
// ("<guid>.jpg" and "<guid>_tn.jpg") in the active account's media folder. Fields
// are read and written whole from any thread; file work holds the record's lock.
class ImageMessage : public UnFinishedMessage {
public:
    static constexpr int kType = 3;
    static constexpr int32_t kFailureMask = 0x87620;

    ImageMessage();
    // With that guid and an author without a name.
    static std::shared_ptr<ImageMessage> initWithGuid(const std::string& guid);
    ~ImageMessage() override;

    static bool hasFailed(int32_t flags) { return (flags & kFailureMask) != 0; }
    bool hasFailed() const override { return hasFailed(flags()); }
    bool isMaxRetries() const override { return retries() > 9; }
    // A channel picture: the author has a name.
    bool isChannel() const;

    // Moves both files to the new guid's names when the guid really changes
    // (ignoring case); an old guid without paths moves nothing.
    void setMessageGuid(std::string guid) override;

    // The files of a guid; none when the guid is not a plain file name (letters,
    // digits, '-' and '_'), so that no stored guid reaches outside the media folder.
    std::optional<std::string> getImagePath() const;
    std::optional<std::string> getThumbnailPath() const;
    std::optional<std::string> getPathForImage(const std::string& fileName) const;
    static bool isSafeGuid(const std::string& guid);

    // The picture or thumbnail from the image cache, else from its file (then
    // cached); nullptr without a path or a readable file.
    std::shared_ptr<const kit::Image> getImage() const;
    std::shared_ptr<const kit::Image> getThumbnailImage() const;
    // Deletes both files and drops both from the image cache. A deletion that fails
    // for another reason than a missing file is logged with path and error. YES
    // when the thumbnail file was deleted.
    bool deleteMediaFiles();

    int32_t direction() const { return direction_; }
    void setDirection(int32_t direction) { direction_ = direction; }
    std::shared_ptr<ChannelUser> author() const { return author_.get(); }
    void setAuthor(std::shared_ptr<ChannelUser> author) { author_.set(std::move(author)); }
    std::vector<std::string> serverAddresses() const { return serverAddresses_.get(); }
    void setServerAddresses(std::vector<std::string> addresses) { serverAddresses_.set(std::move(addresses)); }
    std::string imageSource() const { return imageSource_.get(); }
    void setImageSource(std::string source) { imageSource_.set(std::move(source)); }
    std::string contentType() const { return contentType_.get(); }
    void setContentType(std::string type) { contentType_.set(std::move(type)); }
    std::string jsonReviewResponse() const { return jsonReviewResponse_.get(); }
    void setJsonReviewResponse(std::string json) { jsonReviewResponse_.set(std::move(json)); }
    std::string reviewedBy() const { return reviewedBy_.get(); }
    void setReviewedBy(std::string name) { reviewedBy_.set(std::move(name)); }
    std::string channelUser() const { return channelUser_.get(); }
    void setChannelUser(std::string name) { channelUser_.set(std::move(name)); }
    std::string subChannel() const { return subChannel_.get(); }
    void setSubChannel(std::string name) { subChannel_.set(std::move(name)); }
    std::string vid() const { return vid_.get(); }
    void setVid(std::string vid) { vid_.set(std::move(vid)); }
    // Seconds since 1970.
    double timeAquired() const { return timeAquired_; }
    void setTimeAquired(double time) { timeAquired_ = time; }
    std::vector<uint8_t> imageData() const { return imageData_.get(); }
    void setImageData(std::vector<uint8_t> bytes) { imageData_.set(std::move(bytes)); }
    std::vector<uint8_t> thumbnailData() const { return thumbnailData_.get(); }
    void setThumbnailData(std::vector<uint8_t> bytes) { thumbnailData_.set(std::move(bytes)); }
    // The pictures in memory (the scaled picture and its thumbnail).
    std::shared_ptr<const kit::Image> image() const { return image_.get(); }
    void setImage(std::shared_ptr<const kit::Image> image) { image_.set(std::move(image)); }
    std::shared_ptr<const kit::Image> thumbnailImage() const { return thumbnailImage_.get(); }
    void setThumbnailImage(std::shared_ptr<const kit::Image> image) { thumbnailImage_.set(std::move(image)); }

private:
    std::shared_ptr<const kit::Image> getImageFromFile(const std::optional<std::string>& path) const;

    mutable std::recursive_mutex lock_;
    std::atomic<int32_t> direction_{0};
    LockedField<std::shared_ptr<ChannelUser>> author_;
    LockedField<std::vector<std::string>> serverAddresses_;
    LockedField<std::string> imageSource_;
    LockedField<std::string> contentType_;
    LockedField<std::string> jsonReviewResponse_;
    LockedField<std::string> reviewedBy_;
    LockedField<std::string> channelUser_;
    LockedField<std::string> subChannel_;
    LockedField<std::string> vid_;
    std::atomic<double> timeAquired_{0};
    LockedField<std::vector<uint8_t>> imageData_;
    LockedField<std::vector<uint8_t>> thumbnailData_;
    LockedField<std::shared_ptr<const kit::Image>> image_;
    LockedField<std::shared_ptr<const kit::Image>> thumbnailImage_;
};

}  // namespace tovik
