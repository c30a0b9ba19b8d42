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

    // The picture's bytes, handed over once: a second call gets none.
    std::vector<uint8_t> takeJpegData();

    int64_t getTimeout() const override;
    bool onReadComplete(const std::shared_ptr<Context>& context) override;

private:
    std::mutex jpegMutex_;
    std::vector<uint8_t> jpegData_;
};

}  // namespace tovik
