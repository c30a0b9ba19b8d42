// The social-network stand-in takes only the links of its own callback scheme.
#include "kit/social/SocialNetwork.h"

#include <gtest/gtest.h>

namespace tovik::kit {
namespace {

TEST(SocialNetworkTest, TakesOnlyItsOwnCallbackLinksInAnyLetterCase) {
    // The shared network keeps the links it took, so the exact list checked at the end needs that
    // nothing took a link earlier in this process.
    auto& network = SocialNetwork::shared();
    const struct {
        const char* url;
        bool taken;
    } rows[] = {
        {"tovik-social://authorize#token=t", true},
        {"Tovik-Social://authorize", true},
        {"tovik-socialx://authorize", false},
        {"tovik://", false},
        {"no scheme at all", false},
        {"", false},
    };
    for (const auto& row : rows) EXPECT_EQ(network.handleOpenUrl(row.url, "com.example"), row.taken) << row.url;
    // The four refused links leave no entry, and the taken ones keep their letter case and order.
    EXPECT_EQ(network.handledUrls(),
              (std::vector<std::string>{"tovik-social://authorize#token=t", "Tovik-Social://authorize"}));
}

}  // namespace
}  // namespace tovik::kit
