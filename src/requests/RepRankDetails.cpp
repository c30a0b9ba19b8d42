#include "requests/RepRankDetails.h"

#include <utility>

namespace tovik {

std::shared_ptr<RepRankDetails> RepRankDetails::initWithName(std::optional<std::string> user, int64_t rep,
                                                             int64_t rank) {
    auto details = std::make_shared<RepRankDetails>();
    details->user = std::move(user);
    details->repAllTime = rep;
    details->rankAllTime = rank;
    return details;
}

std::shared_ptr<RepRankDetails> RepRankDetails::initWithRepAlltime(int64_t repAllTime, int64_t repSixMonths,
                                                                   int64_t rankAllTime, int64_t rankSixMonths,
                                                                   std::optional<std::string> chartUrl) {
    auto details = std::make_shared<RepRankDetails>();
    details->repAllTime = repAllTime;
    details->repSixMonths = repSixMonths;
    details->rankAllTime = rankAllTime;
    details->rankSixMonths = rankSixMonths;
    details->chartUrl = std::move(chartUrl);
    return details;
}

}  // namespace tovik
