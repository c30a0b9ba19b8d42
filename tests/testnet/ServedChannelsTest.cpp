// A channel of a hundred members that the test network serves: the joins of them all
// cost signatures and pushes that grow with the members, not with their square;
// every member's patches, applied as his client applies them, give the list the
// channel names; a member who subscribes again is told alone; and while the
// statuses wait behind a slow lookup, a speaker's message, voice, end and alert
// still pass on to the members and are answered.
#include "FakePipeClient.h"
#include "testnet/ClientRelays.h"
#include "testnet/ServedChannels.h"
#include "testnet/SubscribeAnswerer.h"
#include "testnet/Supernode.h"

#include "foundation/StringHelper.h"
#include "support/Eventually.h"
#include "wire/ProtocolParser.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tovik::testnet {
namespace {

using nlohmann::json;
using Bytes = std::vector<uint8_t>;

constexpr int kJoiners = 100;
constexpr const char* kChannel = "crowd";

Bytes asBytes(const std::string& text) { return {text.begin(), text.end()}; }

std::string joinerName(int index) {
    char name[8];
    std::snprintf(name, sizeof name, "j%03d", index);
    return name;
}

// The hash a client keeps of a channel's online users: each name in name order and a tab.
std::string listHash(const std::set<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += name + "\t";
    return StringHelper::md5hex(text);
}

// A door the status queue's lookup waits at until the test opens it.
class Gate {
public:
    // Waits until open; the first to come is noted.
    void pass() {
        std::unique_lock lock(mutex_);
        reached_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    bool reached() {
        std::lock_guard lock(mutex_);
        return reached_;
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool reached_ = false;
    bool open_ = false;
};

class ServedChannelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(supernode_.start(&error)) << error;
        signer_ = std::make_unique<SubscribeAnswerer>(supernode_);
        relays_ = std::make_unique<ClientRelays>(supernode_);
        channels_ = std::make_unique<ServedChannels>(supernode_, *relays_, *signer_,
                                                     [](const std::string&) { return std::string(); });
        location_ = channels_->serve(kChannel, "olga", 0);
        ASSERT_NE(location_, nullptr);
        for (const std::string name : {"olga", "ben"}) clients_[name] = std::make_unique<FakeClient>(supernode_, name);
        for (int i = 0; i < kJoiners; ++i)
            clients_[joinerName(i)] = std::make_unique<FakeClient>(supernode_, joinerName(i));
    }
    void TearDown() override {
        gate_.open();
        channels_.reset();
        relays_.reset();
        signer_.reset();
        supernode_.stop();
    }
    // Sends a request through the user's pipe; to the channel's location when routed.
    void request(const std::string& user, const std::string& ids, const json& body, bool routed = false) {
        const Bytes packet =
            Supernode::textPacket({{"ct", "json"}, {"un", user}, {"cid", ids}, {"rid", ids}}, body.dump());
        clients_.at(user)->pipeSend(routed ? this->routed(packet) : packet);
    }
    Bytes routed(const Bytes& packet) const {
        Bytes line = asBytes("QM\nto:127.0.0.1:" + std::to_string(location_->port()) + "\n");
        line.insert(line.end(), packet.begin() + 3, packet.end());
        return line;
    }
    void subscribe(const std::string& user) {
        subscriptions_[user] = "sub-" + user + "-" + std::to_string(++subscribes_);
        request(user, subscriptions_[user], {{"command", "subscribe"}, {"channels", {kChannel}}});
    }
    // What came down the user's pipe until the predicate took a packet, in order,
    // that packet last; empty when it did not come. A packet is its body with the
    // sender's name ("un"), for voice {"voice": payload}, for a confirmation
    // {"confirmed": its connection id}.
    std::vector<json> readUntil(const std::string& user, const std::function<bool(const json&)>& wanted) {
        std::vector<json> read;
        while (const auto packet = clients_.at(user)->readPipe()) {
            ProtocolParser parser;
            parser.write(*packet, 0, static_cast<int64_t>(packet->size()));
            json item;
            if (parser.contentType() == ContentTypeAudio) {
                const auto payload = parser.getBodyCopy().value_or(Bytes());
                item = {{"voice", std::string(payload.begin(), payload.end())}};
            } else if (const auto body = parser.getJson()) {
                item = *body;
                item["un"] = parser.username();
            } else {
                item = {{"confirmed", parser.connectionId()}};
            }
            read.push_back(item);
            if (wanted(item)) return read;
        }
        return {};
    }
    // The channel statuses among what came, in order.
    static std::vector<json> statuses(const std::vector<json>& read) {
        std::vector<json> found;
        for (const auto& item : read)
            if (item.value("command", "") == "status_update" && item.value("name", "") == kChannel)
                found.push_back(item);
        return found;
    }
    static std::function<bool(const json&)> onlineCount(int count) {
        return [count](const json& item) {
            return item.value("command", "") == "status_update" && item.value("users_online", -1) == count;
        };
    }
    static std::function<bool(const json&)> confirmed(const std::string& ids) {
        return [ids](const json& item) { return item.value("confirmed", "") == ids; };
    }
    // The last subscription the user sent, as its confirmation names it.
    std::string lastSubscription(const std::string& user) const { return subscriptions_.at(user); }

    Supernode supernode_;
    std::unique_ptr<SubscribeAnswerer> signer_;
    std::unique_ptr<ClientRelays> relays_;
    std::unique_ptr<ServedChannels> channels_;
    std::shared_ptr<ChannelLocation> location_;
    std::map<std::string, std::unique_ptr<FakeClient>> clients_;
    Gate gate_;
    int subscribes_ = 0;
    std::map<std::string, std::string> subscriptions_;
};

TEST_F(ServedChannelsTest, AHundredJoinsCostSignaturesThatGrowWithTheMembersAndPatchEachListToTheWholeOne) {
    // Olga is there first, so her client's list starts from nobody and takes every patch.
    subscribe("olga");
    const auto first = statuses(readUntil("olga", onlineCount(1)));
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.back().value("listhash", ""), listHash({"olga"}));
    for (int i = 0; i < kJoiners; ++i) subscribe(joinerName(i));
    std::set<std::string> everyone{"olga"};
    for (int i = 0; i < kJoiners; ++i) everyone.insert(joinerName(i));
    const int members = static_cast<int>(everyone.size());

    // As her client patches it: who left, then who joined, checked against the hash.
    std::set<std::string> list{"olga"};
    const auto toldOlga = statuses(readUntil("olga", onlineCount(members)));
    ASSERT_FALSE(toldOlga.empty());
    for (const auto& status : toldOlga) {
        for (const auto& name : status.value("disconnected", json::array())) list.erase(name.get<std::string>());
        for (const auto& entry : status.value("connected", json::array())) list.insert(entry.value("n", ""));
        EXPECT_EQ(status.value("listhash", ""), listHash(list)) << status.dump();
        EXPECT_EQ(status.value("users_online", -1), static_cast<int>(list.size()));
        EXPECT_EQ(status.value("role", -1), 1) << "the owner's roles";
        EXPECT_EQ(status.value("un", ""), signer_->username());
    }
    EXPECT_EQ(list, everyone);
    for (int i = 0; i < kJoiners; ++i) {
        const auto told = statuses(readUntil(joinerName(i), onlineCount(members)));
        ASSERT_FALSE(told.empty()) << joinerName(i);
        EXPECT_EQ(told.back().value("listhash", ""), listHash(everyone)) << joinerName(i);
        EXPECT_EQ(told.back().value("role", -1), 0) << joinerName(i);
    }
    const auto joined = channels_->statusWork();
    // One a status to all, and one more for its owner; the channel used to sign one
    // for each member at each join, 5,151 for these.
    EXPECT_LE(joined.signatures, 2 * members) << joined.pushes << " pushes";

    // Each transport resends its subscription: only the one who sent it hears back.
    // Once every copy is confirmed, a newcomer's join is told after all their answers.
    std::map<std::string, std::vector<json>> heard;
    for (const auto& name : everyone) subscribe(name);
    for (const auto& name : everyone) {
        heard[name] = readUntil(name, confirmed(lastSubscription(name)));
        ASSERT_FALSE(heard[name].empty()) << name;
    }
    clients_["zed"] = std::make_unique<FakeClient>(supernode_, "zed");
    subscribe("zed");
    for (const auto& name : everyone) {
        const auto more = readUntil(name, onlineCount(members + 1));
        ASSERT_FALSE(more.empty()) << name;
        heard[name].insert(heard[name].end(), more.begin(), more.end());
        const auto told = statuses(heard[name]);
        ASSERT_EQ(told.size(), 2u) << name << ": his own answer, then zed's join";
        EXPECT_EQ(told[0].value("users_online", -1), members) << told[0].dump();
        EXPECT_FALSE(told[0].contains("connected")) << told[0].dump();
        EXPECT_EQ(told[0].value("listhash", ""), listHash(everyone));
        EXPECT_EQ(told[1]["connected"], json::array({{{"n", "zed"}, {"r", 0}}})) << told[1].dump();
    }
    const auto again = channels_->statusWork();
    EXPECT_EQ(again.pushes - joined.pushes, 2 * members + 1);
    EXPECT_LE(again.signatures - joined.signatures, members + 2);
}

TEST_F(ServedChannelsTest, WhileASlowLookupHoldsTheStatusesASpeakersVoiceAndAlertPassAndTheJoinsComeOutAsOneStatus) {
    for (const std::string name : {"olga", "ben"}) subscribe(name);
    for (const std::string name : {"olga", "ben"}) ASSERT_FALSE(readUntil(name, onlineCount(2)).empty()) << name;
    const auto before = channels_->statusWork();
    // The status's picture rule comes from the profile server, slow today.
    channels_->tellImageTypesWith([this](const std::string&) {
        gate_.pass();
        return std::string("open");
    });
    for (int i = 0; i < kJoiners; ++i) subscribe(joinerName(i));
    ASSERT_TRUE(test::eventually([&] { return gate_.reached(); }));
    // Each join is confirmed once the channel has taken it in.
    for (int i = 0; i < kJoiners; ++i)
        ASSERT_FALSE(readUntil(joinerName(i), confirmed(lastSubscription(joinerName(i)))).empty()) << joinerName(i);

    request("ben", "b-message", {{"command", "message"}, {"message_id", "7"}, {"to", kChannel}}, true);
    const auto answered = readUntil("ben", [](const json& item) { return item.contains("status"); });
    ASSERT_FALSE(answered.empty());
    EXPECT_EQ(answered.back().value("status", ""), "success") << answered.back().dump();
    clients_.at("ben")->pipeSend(routed(asBytes("QM\nct:a\nmid:7\npid:0\ndur:60\ncl:3\n\nabc")));
    request("ben", "b-end", {{"command", "end_message"}, {"message_id", "7"}, {"to", kChannel}}, true);
    ASSERT_FALSE(readUntil("ben", [](const json& item) { return item.value("status", "") == "success"; }).empty());
    request("ben", "b-alert", {{"command", "channel_alert"}, {"message", "Kick-off at eight"}, {"to", kChannel}}, true);
    const auto alerted = readUntil("ben", [](const json& item) { return item.contains("recipients"); });
    ASSERT_FALSE(alerted.empty());
    EXPECT_EQ(alerted.back().value("recipients", 0), kJoiners + 1) << "olga and every joiner";
    for (const std::string& listener : std::vector<std::string>{"olga", joinerName(0), joinerName(kJoiners - 1)}) {
        const auto heard =
            readUntil(listener, [](const json& item) { return item.value("command", "") == "channel_alert"; });
        ASSERT_FALSE(heard.empty()) << listener;
        std::vector<std::string> words;
        for (const auto& item : heard) {
            if (item.contains("voice")) words.push_back("voice " + item.value("voice", ""));
            else if (item.contains("command")) words.push_back(item.value("command", ""));
        }
        EXPECT_EQ(words, (std::vector<std::string>{"message", "voice abc", "end_message", "channel_alert"}))
            << listener;
        for (const auto& item : heard)
            EXPECT_TRUE(!item.contains("command") || item.value("un", "") == kChannel) << item.dump();
        EXPECT_EQ(heard.back().value("author", ""), "ben") << listener;
    }
    EXPECT_EQ(channels_->statusWork().pushes, before.pushes) << "no status went out meanwhile";

    gate_.open();
    const int members = kJoiners + 2;
    for (const auto& [name, client] : clients_) {
        const auto told = statuses(readUntil(name, onlineCount(members)));
        ASSERT_FALSE(told.empty()) << name;
        EXPECT_EQ(told.back().value("img", ""), "open") << name;
    }
    // The status begun when the lookup held it, then one for all who came meanwhile.
    const auto after = channels_->statusWork();
    EXPECT_LE(after.pushes - before.pushes, 2 * members);
    EXPECT_LE(after.signatures - before.signatures, 4);
}

}  // namespace
}  // namespace tovik::testnet
