#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/LockedField.h"
#include "kit/graphics/Image.h"
#include "media/ImageMessageFlags.h"
#include "voice/UnFinishedMessage.h"

namespace tovik {

class ChannelUser;

// One picture message, outgoing or incoming, through all its steps: the scaled
// picture and thumbnail with their JPEG bytes, its two files in the active account's
// media folder ("<id>.jpg", "<id>_tn.jpg"), its progress bits and what the servers
// and the sender announced. Every field is read and written whole from any thread;
// saving, renaming and loading through the cache hold the record's lock.
//
// Ids come from senders and servers, so an id names files only when it is one safe
// name (letters, digits, "-" and "_"); any other id has no paths, and nothing is
// written, moved or deleted for it.
class ImageMessage : public UnFinishedMessage {
public:
    static constexpr int kType = 3;
    static constexpr int64_t kMaxJpegBytes = 150000;
    static constexpr int32_t kMaxRetries = 9;
    enum Direction : int32_t { Outgoing = 0, Incoming = 1 };

    ImageMessage();
    explicit ImageMessage(const std::string& guid);
    // The picture scaled for sending (setup) and its source tag.
    ImageMessage(const std::shared_ptr<const kit::Image>& image, std::string source);
    ~ImageMessage() override;

    // ---- The picture ---------------------------------------------------------------
    // The picture with its longer side at most 640 points and its 90-point thumbnail.
    void setup(const std::shared_ptr<const kit::Image>& image);
    // Both JPEG forms under kMaxJpegBytes; nothing changes without both pictures.
    void generateImageData();
    bool saveImage();
    bool saveThumbnail();
    // Writes the bytes to the path atomically; NO for no data or no path.
    bool saveImageData(const std::vector<uint8_t>& data, const std::optional<std::string>& path);

    // ---- Id and files --------------------------------------------------------------
    // A new id (not empty and not the same ignoring case) moves both files to it.
    void setMessageGuid(std::string guid) override;
    static bool isSafeId(const std::string& guid);
    std::optional<std::string> getThumbnailPath() const;
    std::optional<std::string> getImagePath() const;
    // The file in the active account's media folder; nothing without a folder.
    static std::optional<std::string> getPathForImage(const std::string& fileName);
    std::shared_ptr<const kit::Image> getImage();
    std::shared_ptr<const kit::Image> getThumbnailImage();
    // From the cache, else decoded from the file and cached; nullptr without either.
    std::shared_ptr<const kit::Image> getImageFromFile(const std::optional<std::string>& path);
    // Drops both pictures from the cache's memory.
    void clearImageCache();
    // clearImageCache, then forgets the pictures and their bytes; the files stay.
    void clearImageData();
    // Deletes both files and their cache entries; whether the thumbnail file went.
    bool deleteMediaFiles();
    // Mirrors flags, retries and vid into the history entry of the id.
    void updateImageMessageFlags();

    // ---- State ---------------------------------------------------------------------
    bool isChannel() const;
    bool isMaxRetries() const override { return retries() > kMaxRetries; }
    bool hasFailed() const override { return hasFailed(flags()); }
    static bool hasFailed(int32_t flags) { return (flags & kImageMessageFailureMask) != 0; }
    void clearErrorFlags() { setFlags(flags() & ~kImageMessageFailureMask); }
    std::string flagsDescription() const { return imageFlagsDescription(flags()); }
    std::string failureDescription() const { return imageFailureDescription(flags()); }

    // ---- Fields --------------------------------------------------------------------
    std::pair<float, float> imageDimensions() const { return imageDimensions_.get(); }
    void setImageDimensions(std::pair<float, float> size) { imageDimensions_.set(size); }
    int32_t direction() const { return direction_; }
    void setDirection(int32_t direction) { direction_ = direction; }
    int64_t imageSize() const { return imageSize_; }
    void setImageSize(int64_t size) { imageSize_ = size; }
    int64_t thumbnailSize() const { return thumbnailSize_; }
    void setThumbnailSize(int64_t size) { thumbnailSize_ = size; }
    // Seconds since 1970.
    double timeAquired() const { return timeAquired_; }
    void setTimeAquired(double time) { timeAquired_ = time; }
    std::vector<uint8_t> imageData() const { return imageData_.get(); }
    void setImageData(std::vector<uint8_t> data) { imageData_.set(std::move(data)); }
    std::vector<uint8_t> thumbnailData() const { return thumbnailData_.get(); }
    void setThumbnailData(std::vector<uint8_t> data) { thumbnailData_.set(std::move(data)); }
    std::shared_ptr<ChannelUser> author() const { return author_.get(); }
    void setAuthor(std::shared_ptr<ChannelUser> author) { author_.set(std::move(author)); }
    std::string contentType() const { return contentType_.get(); }
    void setContentType(std::string type) { contentType_.set(std::move(type)); }
    std::string imageSource() const { return imageSource_.get(); }
    void setImageSource(std::string source) { imageSource_.set(std::move(source)); }
    std::string jsonReviewResponse() const { return jsonReviewResponse_.get(); }
    void setJsonReviewResponse(std::string json) { jsonReviewResponse_.set(std::move(json)); }
    std::string reviewedBy() const { return reviewedBy_.get(); }
    void setReviewedBy(std::string name) { reviewedBy_.set(std::move(name)); }
    std::vector<std::string> serverAddresses() const { return serverAddresses_.get(); }
    void setServerAddresses(std::vector<std::string> servers) { serverAddresses_.set(std::move(servers)); }
    std::string channelUser() const { return channelUser_.get(); }
    void setChannelUser(std::string name) { channelUser_.set(std::move(name)); }
    std::string subChannel() const { return subChannel_.get(); }
    void setSubChannel(std::string name) { subChannel_.set(std::move(name)); }
    std::string vid() const { return vid_.get(); }
    void setVid(std::string vid) { vid_.set(std::move(vid)); }
    std::shared_ptr<const kit::Image> image() const { return image_.get(); }
    void setImage(std::shared_ptr<const kit::Image> image) { image_.set(std::move(image)); }
    std::shared_ptr<const kit::Image> thumbnailImage() const { return thumbnailImage_.get(); }
    void setThumbnailImage(std::shared_ptr<const kit::Image> image) { thumbnailImage_.set(std::move(image)); }

private:
    static std::optional<std::string> pathForId(const std::string& guid, const char* suffix);

    mutable std::recursive_mutex lock_;  // the files and the cache loads
    LockedField<std::pair<float, float>> imageDimensions_;
    std::atomic<int32_t> direction_{Outgoing};
    std::atomic<int64_t> imageSize_{0};
    std::atomic<int64_t> thumbnailSize_{0};
    std::atomic<double> timeAquired_{0};
    LockedField<std::vector<uint8_t>> imageData_;
    LockedField<std::vector<uint8_t>> thumbnailData_;
    LockedField<std::shared_ptr<ChannelUser>> author_;
    LockedField<std::string> contentType_;
    LockedField<std::string> imageSource_;
    LockedField<std::string> jsonReviewResponse_;
    LockedField<std::string> reviewedBy_;
    LockedField<std::vector<std::string>> serverAddresses_;
    LockedField<std::string> channelUser_;
    LockedField<std::string> subChannel_;
    LockedField<std::string> vid_;
    LockedField<std::shared_ptr<const kit::Image>> image_;
    LockedField<std::shared_ptr<const kit::Image>> thumbnailImage_;
};

}  // namespace tovik
