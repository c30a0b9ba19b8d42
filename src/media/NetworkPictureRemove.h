#pragma once

#include "requests/NetworkDialogueToMediaServer.h"

#include <memory>

namespace tovik {

class ImageMessage;
class TovikClient;

// Asks the media servers of a delivered picture to drop it ("remove_image"), one
// after another until one answers.
class NetworkPictureRemove : public NetworkDialogueToMediaServer {
public:
    NetworkPictureRemove(std::shared_ptr<TovikClient> client, const std::shared_ptr<ImageMessage>& im);

    bool onReadComplete(const std::shared_ptr<Context>& context) override;
};

}  // namespace tovik
