#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tovik {

// One row of a reputation answer: a user's reputation and rank in a channel (or
// service-wide when channel is nil), over all time and over the last six months.
// A rank of -1 means the answer gave none. Filled by its request before the
// request completes and only read afterwards, so any thread may read it then.
struct RepRankDetails {
    int64_t repAllTime = 0;
    int64_t repSixMonths = 0;
    int64_t rankAllTime = 0;
    int64_t rankSixMonths = 0;
    std::optional<std::string> chartUrl;  // address of the reputation chart
    std::optional<std::string> user;
    std::optional<std::string> channel;

    static std::shared_ptr<RepRankDetails> initWithName(std::optional<std::string> user, int64_t rep, int64_t rank);
    static std::shared_ptr<RepRankDetails> initWithRepAlltime(int64_t repAllTime, int64_t repSixMonths,
                                                             int64_t rankAllTime, int64_t rankSixMonths,
                                                             std::optional<std::string> chartUrl);
};

}  // namespace tovik
