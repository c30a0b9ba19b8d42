#pragma once

#include "requests/NetworkContactSubscribe.h"

namespace tovik {

// Drops the subscription of one user or channel: a single "part_unsubscribe".
// A channel of type 1 loses its online and read-only users and its connected list
// counts as out of date.
class NetworkContactUnsubscribe : public NetworkContactSubscribe {
public:
    NetworkContactUnsubscribe(std::shared_ptr<RequestClient> client, const std::shared_ptr<Contact>& contact);

    // {"command": "part_unsubscribe", "users" or "channels": name} for a user or a
    // channel of type 1 or 3; nil for other kinds.
    static std::optional<Command> getContactPartialUnsubcribe(const std::shared_ptr<Contact>& contact);

    int64_t getTimeout() const override;
};

}  // namespace tovik
