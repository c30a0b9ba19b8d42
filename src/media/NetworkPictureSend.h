#pragma once

#include "requests/NetworkDialogue.h"

#include <memory>
#include <string>
#include <vector>

namespace tovik {

class ImageMessage;
class TovikClient;

// Uploads a picture's thumbnail ("upload_image_thumb") or full JPEG ("upload_image")
// to the current supernode over a TCP connection of its own (never the pipe), the
// body enciphered for the supernode's key off TLS and never deflated. The reply
// names the picture's id and the media servers that hold it.
class NetworkPictureSend : public NetworkDialogue {
public:
    NetworkPictureSend(std::shared_ptr<TovikClient> client, std::shared_ptr<ImageMessage> im, bool thumb);

    const std::shared_ptr<ImageMessage>& im() const { return im_; }
    bool thumb() const { return thumb_; }
    std::string guid() const;
    std::vector<std::string> mediaServers() const;

    std::shared_ptr<TovikConnection> createConnection(const std::shared_ptr<Context>& context) override;
    std::optional<std::vector<uint8_t>> getMessage(const std::shared_ptr<Context>& context) override;
    int64_t getTimeout() const override;
    bool onReadComplete(const std::shared_ptr<Context>& context) override;

private:
    const std::shared_ptr<ImageMessage> im_;
    const bool thumb_;
    mutable std::mutex replyMutex_;
    std::string guid_;
    std::vector<std::string> mediaServers_;
};

}  // namespace tovik
