#pragma once

#include "requests/NetworkContactsSubscribe.h"

namespace tovik {

// Drops the subscriptions of many users and channels: "part_unsubscribe" parts
// with "users" then "channels", split as the subscription is, without "final_part".
class NetworkContactsUnsubscribe : public NetworkContactsSubscribe {
public:
    NetworkContactsUnsubscribe(std::shared_ptr<RequestClient> client, const std::shared_ptr<Contacts>& contacts);
};

}  // namespace tovik
