#pragma once

#include "requests/NetworkDialogueSupernodeOverTcp.h"
#include "requests/RepRankDetails.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

// Asks the current supernode, over the pipe, for reputation figures: either one
// user's reputation and rank in a channel (optionally with the address of its
// chart), or a channel's top users, at most 100 per answer. The form is fixed by
// the constructor; arrayTopUsers() is present only in the top-users form.
//
// Threads: as every request; the caller reads rrDetails() and arrayTopUsers()
// after completion.
class NetworkGetUserRepRank : public NetworkDialogueSupernodeOverTcp {
public:
    using Rows = std::vector<std::shared_ptr<RepRankDetails>>;

    // The top users of the channel.
    NetworkGetUserRepRank(std::shared_ptr<RequestClient> client, const std::optional<std::string>& channel);
    // One user's figures in the channel, or service-wide without a channel; with
    // the chart's address when history is set.
    NetworkGetUserRepRank(std::shared_ptr<RequestClient> client, const std::optional<std::string>& user,
                          const std::optional<std::string>& channel, bool history);

    static std::vector<uint8_t> generateMessageTopUsers(const std::optional<std::string>& channel);
    static std::vector<uint8_t> generateMessageReputation(const std::optional<std::string>& user,
                                                          const std::optional<std::string>& channel, bool history);
    // One row of a top-users answer: nil without a name or with a negative reputation.
    static std::shared_ptr<RepRankDetails> parseUser(const nlohmann::json& row);

    int64_t getTimeout() const override;
    bool onReadComplete(const std::shared_ptr<Context>& context) override;

    // The asked user and channel, filled from a single-user answer.
    std::shared_ptr<RepRankDetails> rrDetails() const { return rrDetails_; }
    // The top users in answer order; nil in the single-user form.
    std::optional<Rows> arrayTopUsers() const;

private:
    bool onReadCompleteTopUsers(const std::optional<nlohmann::json>& data);
    bool onReadCompleteRepRank(const std::optional<nlohmann::json>& data);

    const std::shared_ptr<RepRankDetails> rrDetails_ = std::make_shared<RepRankDetails>();
    mutable std::mutex rowsMutex_;
    std::optional<Rows> arrayTopUsers_;
};

}  // namespace tovik
