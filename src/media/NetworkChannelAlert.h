#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "foundation/LockedField.h"
#include "requests/NetworkDialogueToContact.h"

namespace tovik {

class TovikClient;

// A text alert to a channel ("channel_alert"), encrypted, to each of its locations;
// the server answers the stored message's "vid" and how many members it reached.
class NetworkChannelAlert : public NetworkDialogueToContact {
public:
    NetworkChannelAlert(std::shared_ptr<TovikClient> client, std::shared_ptr<Contact> channel,
                        const std::string& message, int level);

    bool onReadComplete(const std::shared_ptr<Context>& context) override;
    std::string voteId() const { return voteId_.get(); }
    int32_t recipients() const { return recipients_; }
    // A location answered with an error text, rather than not answering in time.
    bool refused() const { return refused_; }

private:
    LockedField<std::string> voteId_;
    std::atomic<int32_t> recipients_{0};
    std::atomic<bool> refused_{false};
};

}  // namespace tovik
