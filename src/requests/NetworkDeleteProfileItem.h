#pragma once

#include "requests/NetworkDialogueToProfileServer.h"
#include "wire/TovikProtocol.h"

namespace tovik {

// Deletes the picture ("delete_picture", item kItemPicture) or the voice greeting
// ("delete_voice", any other item) of the signed-in user's profile, or of the
// channel's when isChannel is set (the header names the channel). Always signed.
// The caller reads profile() after completion.
class NetworkDeleteProfileItem : public NetworkDialogueToProfileServer {
public:
    NetworkDeleteProfileItem(std::shared_ptr<RequestClient> client, std::string name, bool isChannel,
                             int profileItemType);

    // The good reply's "profile" value; nothing before one.
    std::optional<nlohmann::json> profile() const { return replyValue(TovikProtocol::profile()); }
};

}  // namespace tovik
