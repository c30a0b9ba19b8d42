// Reading a status update: each value through its type check, with the defaults
// a missing or mistyped value gets.
#include "operations/StatusUpdate.h"

#include "foundation/NetworkAddress.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

using nlohmann::json;

TEST(StatusUpdate, EachValueIsReadThroughItsTypeWithItsDefault) {
    struct Case {
        const char* what;
        json body;
        int64_t status, onlineCount, codecs, rank;
        size_t addresses;
        bool alt;
    };
    const std::vector<Case> cases = {
        {"nothing", json::object(), 0, -1, 1, 0, 0, false},
        {"a channel", {{"users_online", 0}, {"status", "online"}}, 1, 0, 1, 0, 0, false},
        {"a negative count is a user", {{"users_online", -3}}, 0, -1, 1, 0, 0, false},
        {"a count of another type", {{"users_online", "4"}}, 0, -1, 1, 0, 0, false},
        {"two codecs", {{"codec", {"opus", "speex"}}}, 0, -1, 5, 0, 0, false},
        {"a codec number", {{"codec", 7}}, 0, -1, 0, 0, 0, false},
        {"the rank", {{"cr", 30}, {"status", "busy"}}, 2, -1, 1, 30, 0, false},
        {"valid addresses only",
         {{"status", "online"},
          {"location", {"127.0.0.1:5000", "0.0.0.0:7", 5, "198.51.100.4:6000"}},
          {"alt_location", "198.51.100.5:7000"}},
         1, -1, 1, 0, 2, true},
        {"offline carries none", {{"location", {"127.0.0.1:5000"}}, {"alt_location", "198.51.100.5:7000"}}, 0, -1, 1,
         0, 0, false},
        {"a status of another type", {{"status", 1}, {"location", {"127.0.0.1:5000"}}}, 0, -1, 1, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto update = StatusUpdate::read(c.body);
        ASSERT_TRUE(update);
        EXPECT_EQ(update->status, c.status);
        EXPECT_EQ(update->onlineCount, c.onlineCount);
        EXPECT_EQ(update->channelUpdate(), c.onlineCount >= 0);
        EXPECT_EQ(update->codecs, c.codecs);
        EXPECT_EQ(update->connectionRank, c.rank);
        EXPECT_EQ(update->addresses ? static_cast<size_t>(update->addresses->size()) : 0u, c.addresses);
        EXPECT_EQ(update->altAddress != nullptr, c.alt);
    }
    EXPECT_FALSE(StatusUpdate::read(json::array()));
    EXPECT_EQ(StatusUpdate::read(json::object())->statusText, "None");
}

}  // namespace
}  // namespace tovik
