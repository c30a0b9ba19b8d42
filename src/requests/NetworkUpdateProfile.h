#pragma once

#include "requests/NetworkDialogueToProfileServer.h"
#include "wire/TovikProtocol.h"

namespace tovik {

// Uploads the user's or a channel's profile ("update_profile"): the metadata as
// JSON, followed in the same body by the picture, its thumbnail and the voice
// greeting as raw bytes, each described in the JSON by its offset (counted from the
// first byte after the JSON), size and type. Always signed. The caller reads
// profile() after completion.
class NetworkUpdateProfile : public NetworkDialogueToProfileServer {
public:
    // metadata: profile keys, naming the owner under "user" or "channel". A picture
    // goes only with its thumbnail; deletePicture or deleteVoice sends no bytes of
    // that item and asks the server to drop it.
    NetworkUpdateProfile(std::shared_ptr<RequestClient> client, const nlohmann::json& metadata,
                         const std::optional<std::vector<uint8_t>>& pictureData,
                         const std::optional<std::vector<uint8_t>>& thumbnailData,
                         const std::optional<std::vector<uint8_t>>& voiceData, bool deletePicture, bool deleteVoice);

    // The good reply's "profile" value; nothing before one.
    std::optional<nlohmann::json> profile() const { return replyValue(TovikProtocol::profile()); }
};

}  // namespace tovik
