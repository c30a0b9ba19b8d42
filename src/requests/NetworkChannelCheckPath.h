#pragma once

#include "requests/NetworkDialogueToProfileServer.h"

namespace tovik {

// Asks whether a channel web path is still free ("channel_check_path"). After
// completion success() means free; an errorString() beginning "invalid" means the
// path is not allowed; anything else means taken or failed.
class NetworkChannelCheckPath : public NetworkDialogueToProfileServer {
public:
    NetworkChannelCheckPath(std::shared_ptr<RequestClient> client, const std::string& path);

    // success() becomes the reply's "available" (NO when missing).
    bool onReadComplete(const std::shared_ptr<Context>& context) override;
};

}  // namespace tovik
