#pragma once

#include "requests/NetworkDialogueToMediaServer.h"

#include <memory>
#include <vector>

namespace tovik {

class ImageMessage;
class TovikClient;

// Downloads a picture's thumbnail ("download_image_thumb") or full JPEG
// ("download_image") from the media servers the picture names, one after another
// until one hands the bytes over.
class NetworkPictureDownload : public NetworkDialogueToMediaServer {
public:
    NetworkPictureDownload(std::shared_ptr<TovikClient> client, const std::shared_ptr<ImageMessage>& im,
                           bool thumbnail);

    std::vector<uint8_t> jpegData() const;

    int64_t getTimeout() const override;
    bool onReadComplete(const std::shared_ptr<Context>& context) override;

private:
    mutable std::mutex jpegMutex_;
    std::vector<uint8_t> jpegData_;
};

}  // namespace tovik
