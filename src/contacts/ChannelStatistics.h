#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovik {

// One language row of a trending channel's figures.
struct LanguageDetail {
    std::string language;  // as the server names it
    int32_t part = 0;      // the language's share of the channel's messages
    int32_t messageCount = 0;
};

// The activity figures that come with a trending channel. A plain value record:
// the channel that points to it and the lists that hold it do the locking.
struct ChannelStatistics {
    int32_t senderCount = 0;
    int32_t messageCount = 0;
    int32_t moderatorCount = 0;
    int32_t averageMessageLength = 0;
    int32_t activeCount = 0;
    int32_t onlineCountOrg = 0;  // the online count as the server sent it
    std::vector<LanguageDetail> languageDetails;  // in the server's order
};

}  // namespace tovik
