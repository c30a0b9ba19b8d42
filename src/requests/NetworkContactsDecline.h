#pragma once

#include "requests/NetworkContactsSubscribe.h"

namespace tovik {

// Declines the contact requests of one user or of a list of users. It sends only
// its own commands: "subscribe" with "keep_existing" and the names under
// "decline" (a single name as a string, a list split into parts of arrays, none
// of them the final part). An empty name or list sends nothing.
class NetworkContactsDecline : public NetworkContactsSubscribe {
public:
    NetworkContactsDecline(std::shared_ptr<RequestClient> client, const std::string& username);
    NetworkContactsDecline(std::shared_ptr<RequestClient> client, const std::shared_ptr<Names>& userList);

    // The split decline parts of the names; nil for none.
    static std::shared_ptr<Commands> getContactDecline(const std::shared_ptr<Names>& userList);
};

}  // namespace tovik
