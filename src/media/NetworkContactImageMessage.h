#pragma once

#include "requests/NetworkDialogueToContact.h"

#include <memory>
#include <string>

namespace tovik {

class ImageMessage;
class TovikClient;

// What a picture request to the picture's contact says: the notice "image", the
// receipt "receipt" (with its status) or the moderator's "image_review" (with the
// verdict). Held in memory only; the packet is made from it once.
struct ImageMessageCommand {
    std::string command;
    std::shared_ptr<ImageMessage> imageMessage;
    std::string status;     // "receipt": "received" or "error_resend"
    bool approved = false;  // "image_review"
};

// A picture notice, receipt or review sent to every location of the picture's
// contact (a user or a channel), enciphered; the first good reply completes it and
// may name the server's message id ("vid").
class NetworkContactImageMessage : public NetworkDialogueToContact {
public:
    NetworkContactImageMessage(std::shared_ptr<TovikClient> client, ImageMessageCommand cmdData);

    const std::shared_ptr<ImageMessage>& im() const { return cmdData_.imageMessage; }
    const ImageMessageCommand& cmdData() const { return cmdData_; }
    const std::string& imageMessageCommand() const { return cmdData_.command; }
    std::string vid() const;

    // The body of the command; an empty object for an unknown one.
    nlohmann::json generateMessage() const;

    bool onReadComplete(const std::shared_ptr<Context>& context) override;

private:
    const ImageMessageCommand cmdData_;
    mutable std::mutex vidMutex_;
    std::string vid_;
};

}  // namespace tovik
