// A channel's location tells the user a granted mute or unmute concerns, in the
// channel's name and signed with its key; blocks, refused mutes and other words
// tell nobody. What it grants is kept in the login servers' directory.
#include "testnet/ChannelLocation.h"

#include "foundation/RsaKeysImpl.h"
#include "support/Eventually.h"
#include "wire/ProtocolParser.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>

namespace tovik::testnet {
namespace {

using nlohmann::json;

// A location for the channel "news" and its owner olga, talking over the local host. The sink
// given in SetUp collects in told what the location would send to users, and request() and
// notices() let a test act and then look.
class ChannelLocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(location->start());
        ASSERT_TRUE(owner.start());
        // The sink captures this and may be called from another thread than the test's, hence the
        // lock here and in notices(). TearDown stops the location before the members it writes to
        // are destroyed.
        location->tellUsersThrough([this](const std::string& username, std::vector<uint8_t> packet) {
            std::lock_guard lock(mutex);
            told.push_back({username, std::move(packet)});
            return true;
        });
    }
    void TearDown() override {
        owner.stop();
        location->stop();
    }
    // The owner's request, once the location has answered it (the owner's
    // confirmations of the answers reach the location too, so its count is no guide).
    void request(const json& body) {
        const auto received = [&] {
            size_t count = 0;
            // Adds one for each recorded request whose body equals the one asked for;
            // confirmations have other bodies and do not count.
            for (const auto& seen : location->requests()) count += seen.body == body;
            return count;
        };
        // Taken before sending, because the same body may be sent twice: for the second
        // "add_trusted" of cal this is 1, and the wait ends at 2.
        const size_t before = received();
        owner.sendCommand("127.0.0.1", location->port(), body, "cid-" + std::to_string(++commandsSent));
        ASSERT_TRUE(test::eventually([&] { return received() > before; }));
    }
    std::vector<std::pair<std::string, std::vector<uint8_t>>> notices() {
        // Returns a copy made under the lock, so the caller can go through it while the sink adds
        // more.
        std::lock_guard lock(mutex);
        return told;
    }

    // Must stay declared ahead of location, whose initialiser uses it: members are initialised in
    // the order of their declaration.
    std::shared_ptr<RsaKeyPairImpl> keys = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<ChannelLocation> location = std::make_shared<ChannelLocation>("news", keys);
    ContactPeer owner{"olga"};
    int commandsSent = 0;
    std::mutex mutex;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> told;
};

TEST_F(ChannelLocationTest, AGrantedMuteOrUnmuteTellsItsUserSignedByTheChannel) {
    struct Case {
        const char* name;
        json request;
        json notice;
    };
    // The notice leaves out the "release" of the request and names olga, who asked, under
    // "on_behalf". 3600.0 and 3600 compare equal as JSON numbers, so the duration may come back in
    // either form.
    const Case cases[] = {
        {"a mute for an hour",
         {{"command", "channel_mute"}, {"username", "ben"}, {"release", 1.8e9 + 3600}, {"duration", 3600.0}},
         {{"command", "block_update"}, {"muted", "ben"}, {"on_behalf", "olga"}, {"duration", 3600}}},
        {"a mute for ever",
         {{"command", "channel_mute"}, {"username", "ben"}, {"duration", -1}},
         {{"command", "block_update"}, {"muted", "ben"}, {"on_behalf", "olga"}, {"duration", -1}}},
        {"an unmute",
         {{"command", "channel_unmute"}, {"username", "ben"}},
         {{"command", "block_update"}, {"unmuted", "ben"}, {"on_behalf", "olga"}}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        request(c.request);
        const auto sent = notices();
        // The notices add up over the cases, so the third one expects 3. There is no wait here:
        // the sink is expected to have been called by the time request() returns.
        ASSERT_EQ(sent.size(), i + 1);
        EXPECT_EQ(sent.back().first, "ben");
        ProtocolParser parser;
        const auto& packet = sent.back().second;
        parser.write(packet, 0, static_cast<int64_t>(packet.size()));
        ASSERT_TRUE(parser.isDone() && !parser.isFailed());
        EXPECT_EQ(parser.username(), "news") << "in the channel's name";
        const auto body = parser.getBodyCopy();
        ASSERT_TRUE(body);
        EXPECT_EQ(json::parse(*body), c.notice);
        // Checked over the body's bytes as they arrived. Parsing and dumping them again could
        // change the order of keys or the form of numbers, and the signature would no longer
        // match.
        EXPECT_TRUE(keys->getKeyPublic()->verify(*body, 0, static_cast<int64_t>(body->size()), parser.signature()))
            << "signed with the channel's key";
    }
}

TEST_F(ChannelLocationTest, BlocksRefusedMutesAndOtherWordsTellNobody) {
    // Makes the unmute below a refused one. Of the other three, the block and the kick are words
    // without a notice, and the mute with an empty name has no user to tell.
    location->failModeration("channel_unmute", "not allowed");
    request({{"command", "channel_block"}, {"username", "ben"}, {"duration", 3600}});
    request({{"command", "channel_kick"}, {"username", "ben"}});
    request({{"command", "channel_unmute"}, {"username", "ben"}});
    request({{"command", "channel_mute"}, {"username", ""}});
    EXPECT_TRUE(notices().empty());

    // The mute that follows would be told if a sink were set, as the test above shows, so the
    // empty list is due to the missing sink alone.
    location->tellUsersThrough(nullptr);
    request({{"command", "channel_mute"}, {"username", "ben"}});
    EXPECT_TRUE(notices().empty()) << "without a sink nobody is told";
}

TEST_F(ChannelLocationTest, GrantedWordsAreKeptInTheDirectoryAndRefusedOnesAreNot) {
    const auto directory = std::make_shared<LoginChannels>();
    // The entry starts with people already in it, so that removals can be seen as well as
    // additions: amy and dave are to go, ben is to stay.
    LoginChannel known;
    known.owner = "olga";
    known.moderators = {"amy", "ben"};
    known.blocked = {{{"n", "dave"}, {"m", "olga"}, {"t", 1.0}, {"r", -1}}};
    directory->add("news", known);
    location->keepDirectory(directory);
    location->failModeration("add_admin", "not allowed");
    // Sent one at a time, each after the last was answered. "AMY" differs in case from the stored
    // "amy", ben's promotion is the refused word, and cal comes twice to show that a name is not
    // listed again.
    for (const json& body : {json{{"command", "remove_moderator"}, {"username", "AMY"}},
                             json{{"command", "add_admin"}, {"username", "ben"}},
                             json{{"command", "add_trusted"}, {"username", "cal"}},
                             json{{"command", "add_trusted"}, {"username", "cal"}},
                             json{{"command", "channel_unblock"}, {"username", "dave"}},
                             json{{"command", "channel_block"}, {"username", "eve"}, {"release", 1.8e9}},
                             json{{"command", "channel_mute"}, {"username", "fay"}},
                             json{{"command", "channel_kick"}, {"username", "gus"}}})
        request(body);
    std::optional<LoginChannel> kept;
    // The directory may be written after the answer, so this waits for the mute, the last word
    // whose effect is checked below. kept then holds the entry that met the condition.
    ASSERT_TRUE(test::eventually([&] {
        kept = directory->find("news");
        return kept && !kept->muted.empty();
    }));
    EXPECT_EQ(kept->moderators, std::vector<std::string>{"ben"}) << "removed whatever the case";
    EXPECT_TRUE(kept->admins.empty()) << "a refused word changes nothing";
    EXPECT_EQ(kept->trusted, std::vector<std::string>{"cal"}) << "listed once";
    ASSERT_EQ(kept->blocked.size(), 1u) << "dave released, eve entered";
    EXPECT_EQ(kept->blocked[0].value("n", ""), "eve");
    EXPECT_EQ(kept->blocked[0].value("m", ""), "olga");
    EXPECT_EQ(kept->blocked[0].value("r", 0.0), 1.8e9);
    ASSERT_EQ(kept->muted.size(), 1u);
    // The fallback of 0.0 differs from the expected -1, so an entry without "r" would fail here
    // and not pass as a mute for ever.
    EXPECT_EQ(kept->muted[0].value("r", 0.0), -1) << "without a release: for ever";
}

}  // namespace
}  // namespace tovik::testnet
