// A person's scale, on the Release programs that ./run.sh runs (a hundred sanitized
// clients would not fit in memory): hub and 99 other users on one testnet program.
// Forty of them send hub text alerts and a voice message each, all at once, round
// after round, and hub's history holds every one; then all hundred join one channel,
// three of them speak on it in turn, each with an alert as well, and every member's
// history holds each speaker's message and alert, the speaker's own among them; then
// hub quits and starts again with all of it kept. No request is refused, no program
// ends before it is told to, and no client tells an error.
#include "drivers/ClientCrowd.h"
#include "drivers/ClientHistory.h"
#include "drivers/ControlledProgram.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tovik::test {
namespace {

using nlohmann::json;

constexpr int kUsers = 99;
constexpr int kSenders = 40;
constexpr int kRounds = 3;
constexpr int kAlertsEach = 25;
constexpr int kSpeakers = 3;
// How long each holds the talk button (real time, as a person holds it).
constexpr double kTalkSeconds = 1;
const std::string kHub = "hub";
const std::string kChannel = "crowd";

std::string userName(int index) {
    char name[8];
    std::snprintf(name, sizeof name, "u%02d", index);
    return name;
}

std::vector<std::string> users(int from, int count) {
    std::vector<std::string> names;
    for (int i = from; i < from + count; ++i) names.push_back(userName(i));
    return names;
}

// Voice entries that carry sound.
size_t heardVoice(const std::vector<json>& history, bool incoming) {
    const auto voice = entriesOfKind(history, incoming ? "ai" : "ao", incoming);
    return std::count_if(voice.begin(), voice.end(),
                         [](const json& entry) { return entry.value("duration_ms", 0) > 0; });
}

std::vector<std::string> texts(const std::vector<json>& found) {
    std::vector<std::string> all;
    for (const auto& entry : found) all.push_back(entry.value("text", ""));
    std::sort(all.begin(), all.end());
    return all;
}

// The entries as the store keeps them: their times in whole seconds.
std::vector<json> storedForm(std::vector<json> history) {
    for (auto& entry : history) {
        entry["time"] = std::floor(entry.value("time", 0.0));
        entry.erase("wallTime");
    }
    return history;
}

std::string alertText(const std::string& sender, int round, int index) {
    return sender + " round " + std::to_string(round) + " alert " + std::to_string(index);
}

std::string channelAlertText(const std::string& speaker) { return speaker + " on the crowd"; }

class ManyUsers : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& program : {releaseTestnetProgram(), releaseClientProgram()})
            ASSERT_TRUE(std::filesystem::exists(program)) << program << ": the Release tree builds it with this one";
        ASSERT_EQ(testnet_.ready().value("event", ""), "ready") << testnet_.logEnd();
        std::vector<std::string> names{kHub};
        for (const auto& name : users(1, kUsers)) names.push_back(name);
        crowd_.emplace(testnet_.resources(), names, releaseClientProgram());
        ASSERT_EQ(crowd_->signInAll(), "");
    }
    void TearDown() override {
        if (!crowd_) return;
        crowd_->readAll();
        for (const auto& [name, event] : crowd_->eventsNamed("EVENT_ERROR"))
            ADD_FAILURE() << name << ": " << event.dump();
        EXPECT_EQ(crowd_->quitAll(), std::vector<std::string>{}) << "each ended with status 0 once told to quit";
    }
    ClientProgram& hub() { return crowd_->at(kHub); }

    TestnetProgram testnet_{{}, releaseTestnetProgram()};
    std::optional<ClientCrowd> crowd_;
};

TEST_F(ManyUsers, FortySendersAtOnceAndAChannelOfAHundredReachEveryHistoryAndHubKeepsItAcrossARestart) {
    const auto senders = users(1, kSenders);
    ASSERT_EQ(crowd_->befriend(kHub, senders), "");
    std::printf("before: hub's memory %.1f MB\n", hub().residentBytes() / 1e6);

    // Every sender's alerts and voice, all at once, round after round.
    const auto hubHolds = [&](int rounds) {
        return crowd_->awaitEach({kHub}, [&](const std::string&, ClientProgram& hub) {
            for (const auto& sender : senders) {
                const auto history = historyOf(hub, sender);
                if (entriesOfKind(history, "am", true).size() != size_t(kAlertsEach * rounds) ||
                    heardVoice(history, true) != size_t(rounds))
                    return false;
            }
            return true;
        }).empty();
    };
    for (int round = 1; round <= kRounds; ++round) {
        const auto refused = crowd_->eachAtOnce(senders, [&](const std::string& name, ClientProgram& sender) {
            for (int i = 1; i <= kAlertsEach; ++i) {
                const json alert = {{"op", "alert"}, {"user", kHub}, {"text", alertText(name, round, i)}};
                if (const auto reply = sender.send(alert); !ok(reply)) return name + ": " + reply.dump();
            }
            if (const auto reply = sender.send({{"op", "talk"}, {"user", kHub}}); !ok(reply))
                return name + " could not talk: " + reply.dump();
            std::this_thread::sleep_for(std::chrono::duration<double>(kTalkSeconds));
            const auto released = sender.send({{"op", "release"}});
            return ok(released) ? std::string() : name + " could not let go: " + released.dump();
        });
        ASSERT_EQ(refused, std::vector<std::string>{}) << "round " << round;
        ASSERT_TRUE(hubHolds(round)) << "round " << round << ": " << hub().logEnd();
        std::printf("round %d: hub holds %d alerts and %d voice messages; its memory %.1f MB\n", round,
                    kSenders * kAlertsEach * round, kSenders * round, hub().residentBytes() / 1e6);
        for (const auto& sender : senders) {
            const auto sent = texts(entriesOfKind(historyOf(hub(), sender), "am", true));
            std::vector<std::string> expected;
            for (int r = 1; r <= round; ++r)
                for (int i = 1; i <= kAlertsEach; ++i) expected.push_back(alertText(sender, r, i));
            std::sort(expected.begin(), expected.end());
            ASSERT_EQ(sent, expected) << sender;
        }
    }

    // All hundred join one channel, which hub owns.
    ASSERT_TRUE(ok(testnet_.send({{"op", "channel"}, {"name", kChannel}, {"owner", kHub}}))) << testnet_.logEnd();
    const auto members = crowd_->names();
    for (const char* op : {"channeladd", "channelconnect"})
        ASSERT_EQ(crowd_->askAll(members, [&](const std::string&) { return json{{"op", op}, {"channel", kChannel}}; }),
                  "");
    // Each opens it once its status came (a look shows it on the talk screen, which asks
    // the login server for its details).
    const auto offline = crowd_->awaitEach(members, [&](const std::string&, ClientProgram& member) {
        return member.tookPresenceOf(kChannel) &&
               member.send({{"op", "select"}, {"channel", kChannel}}).value("online", false);
    });
    ASSERT_EQ(offline, std::vector<std::string>{}) << testnet_.logEnd();

    // Three speak in turn, each with an alert to the channel as well.
    const auto speakers = users(kSenders + 1, kSpeakers);
    for (const auto& speaker : speakers) {
        auto& client = crowd_->at(speaker);
        const auto alert = client.send({{"op", "alert"}, {"channel", kChannel}, {"text", channelAlertText(speaker)}});
        ASSERT_TRUE(ok(alert)) << speaker << ": " << alert.dump() << client.logEnd();
        const auto talk = client.send({{"op", "talk"}, {"channel", kChannel}});
        ASSERT_TRUE(ok(talk)) << speaker << ": " << talk.dump() << client.logEnd();
        crowd_->readAllFor(kTalkSeconds);
        const auto released = client.send({{"op", "release"}});
        ASSERT_TRUE(ok(released)) << speaker << ": " << released.dump() << client.logEnd();
    }
    std::vector<std::string> alertsSpoken;
    for (const auto& speaker : speakers) alertsSpoken.push_back(channelAlertText(speaker));
    std::sort(alertsSpoken.begin(), alertsSpoken.end());
    const auto holdsTheChannel = [&](const std::string& name, ClientProgram& member) {
        const auto history = historyAbout(member, {{"channel", kChannel}});
        const bool speaks = std::find(speakers.begin(), speakers.end(), name) != speakers.end();
        std::vector<std::string> alerts = texts(entriesOfKind(history, "am", true));
        const auto own = entriesOfKind(history, "am", false);
        for (const auto& entry : own) alerts.push_back(entry.value("text", ""));
        std::sort(alerts.begin(), alerts.end());
        return alerts == alertsSpoken && own.size() == size_t(speaks) &&
               heardVoice(history, true) == size_t(kSpeakers - speaks) && heardVoice(history, false) == size_t(speaks);
    };
    ASSERT_EQ(crowd_->awaitEach(members, holdsTheChannel), std::vector<std::string>{})
        << "each member holds each speaker's message and alert";
    for (const auto& speaker : speakers) {
        const auto own = entriesOfKind(historyAbout(crowd_->at(speaker), {{"channel", kChannel}}), "am", false);
        ASSERT_EQ(own.size(), 1u) << speaker;
        EXPECT_EQ(own[0].value("status", ""), "Sent") << speaker << ": " << own[0].dump();
    }

    // Hub quits and starts again: every entry is there as before.
    hub().readWritten();
    for (const auto& event : hub().events())
        EXPECT_NE(event.value("event", ""), "EVENT_ERROR") << "hub: " << event.dump();
    std::map<std::string, std::vector<json>> kept;
    for (const auto& sender : senders) kept[sender] = historyOf(hub(), sender);
    kept[kChannel] = historyAbout(hub(), {{"channel", kChannel}});
    ASSERT_TRUE(ok(hub().send({{"op", "quit"}})));
    ASSERT_EQ(hub().finish(), 0) << hub().logEnd();
    crowd_->restart(kHub);
    ASSERT_TRUE(crowd_->awaitEach({kHub}, [](const std::string&, ClientProgram& hub) {
        return hub.told("EVENT_SIGN_IN_COMPLETED");
    }).empty())
        << hub().logEnd();
    std::printf("started again: hub's memory %.1f MB\n", hub().residentBytes() / 1e6);
    for (const auto& [contact, before] : kept) {
        const json about = contact == kChannel ? json{{"channel", contact}} : json{{"user", contact}};
        EXPECT_EQ(storedForm(historyAbout(hub(), about)), storedForm(before)) << contact;
    }
}

}  // namespace
}  // namespace tovik::test
