#pragma once

#include "requests/NetworkContactsSubscribe.h"

namespace tovik {

// Puts one user or a list of users on the supernode's ignore list. It sends only
// its own commands: "subscribe" with "keep_existing" and the names under
// "ignore_list" (a single name as a string with "final_part"; a list split into
// parts of arrays, the last one the final part). An empty name or list sends
// nothing.
class NetworkContactsBlock : public NetworkContactsSubscribe {
public:
    NetworkContactsBlock(std::shared_ptr<RequestClient> client, const std::string& username);
    NetworkContactsBlock(std::shared_ptr<RequestClient> client, const std::shared_ptr<Names>& userList);

    // The split ignore-list parts of the names; nil for none.
    static std::shared_ptr<Commands> getContactDecline(const std::shared_ptr<Names>& userList);
};

}  // namespace tovik
