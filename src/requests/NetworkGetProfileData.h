#pragma once

#include "requests/NetworkDialogueToProfileServer.h"

namespace tovik {

// Fetches the profiles of users and channels ("get_metadata"). Never signed. The
// caller reads profiles() after completion.
class NetworkGetProfileData : public NetworkDialogueToProfileServer {
public:
    NetworkGetProfileData(std::shared_ptr<RequestClient> client, const std::vector<std::string>& users,
                          const std::vector<std::string>& channels);

    // The good reply's user profiles followed by its channel profiles; a missing
    // list counts as empty.
    std::vector<nlohmann::json> profiles() const;
};

}  // namespace tovik
