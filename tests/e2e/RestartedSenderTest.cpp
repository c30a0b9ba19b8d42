// Two client programs on the testnet program, on the real clock: alice talks to
// bob, her program ends (by the control's quit, by SIGTERM, by SIGKILL), starts
// again on the same data folder and signs in by itself from what it stored; her
// next alert and voice message reach bob live, and her history shows both
// delivered. Each way runs several rounds, since how the ending and the new
// sign-in meet on the network depends on timing.
#include "drivers/ClientHistory.h"
#include "drivers/SpeechSample.h"
#include "drivers/TalkingPair.h"

#include "kit/audio/WavFile.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tovik::test {
namespace {

using nlohmann::json;

constexpr int32_t kRate = 16000;
constexpr int kRounds = 3;

// How alice's program ends.
struct Ending {
    const char* name;
    std::function<void(ClientProgram&)> end;
};
void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

bool isVoice(const json& entry) { return !entry.value("incoming", true) && entry.contains("duration_ms"); }
bool isAlert(const json& entry, const std::string& text) {
    return !entry.value("incoming", true) && entry.value("kind", "") == "am" && entry.value("text", "") == text;
}
bool delivered(const json& entry) { return entry.value("status", "") == "Delivered"; }

class RestartedSender : public ::testing::TestWithParam<Ending> {
protected:
    void SetUp() override {
        phrase_ = speechSample(kRate);
        ASSERT_FALSE(phrase_.empty()) << "espeak-ng and sox make the phrase";
        ASSERT_TRUE(kit::audio::WavFile::write(input(), {kRate, 1, phrase_}));
        ASSERT_EQ(testnet_.ready().value("event", ""), "ready") << testnet_.log();
        pair_.emplace(testnet_, input());
        ASSERT_EQ(pair_->connect(json::object()), "");
        alice_ = &pair_->alice;
    }
    void TearDown() override {
        if (!pair_) return;
        for (auto* client : {alice_, &pair_->bob}) {
            if (!client) continue;
            EXPECT_TRUE(ok(client->send({{"op", "quit"}})));
            EXPECT_EQ(client->finish(), 0) << client->log();
        }
    }

    static std::filesystem::path input() { return dataFolder() / "alice-in.wav"; }
    ClientProgram& alice() { return *alice_; }
    ClientProgram& bob() { return pair_->bob; }

    // A new program on alice's data folder, signed in by itself.
    void startAliceAgain() {
        aliceAgain_.emplace("alice", testnet_.resources(), std::vector<std::string>{"--audio-in", input().string()});
        alice_ = &*aliceAgain_;
        ASSERT_FALSE(alice().wait("EVENT_SIGN_IN_COMPLETED").is_null()) << alice().log();
    }

    // Alice holds the talk button to bob for the phrase (once bob's presence has
    // come to this program), then bob's loudspeaker plays it whole.
    void talkToBob() {
        const size_t heardFrom = bob().events().size();
        ASSERT_TRUE(eventually(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return ok(alice().send({{"op", "talk"}, {"user", "bob"}}));
            },
            15))
            << alice().log();
        const double phraseSeconds = double(phrase_.size()) / kRate;
        std::this_thread::sleep_for(std::chrono::milliseconds(int((phraseSeconds + 0.4) * 1000)));
        ASSERT_TRUE(ok(alice().send({{"op", "release"}}))) << alice().log();
        EXPECT_TRUE(eventually(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                ok(bob().send({{"op", "state"}}));
                const auto played = longestSegment(playedSegments(bob().events(), heardFrom)).audio;
                return played.sampleRate > 0 &&
                       double(played.samples.size()) / played.sampleRate >= phraseSeconds * 0.9;
            },
            20))
            << "bob heard nothing live\n"
            << testnet_.log() << alice().log() << "\nBOB\n" << bob().log();
    }

    void alertBob(const std::string& text) {
        const auto reply = alice().send({{"op", "alert"}, {"user", "bob"}, {"text", text}});
        ASSERT_TRUE(ok(reply)) << reply.dump() << alice().log();
        const auto alert = bob().wait("EVENT_CALL_ALERT");
        ASSERT_FALSE(alert.is_null()) << bob().log();
        EXPECT_EQ(alert.value("text", ""), text) << alert;
    }

    TestnetProgram testnet_;
    std::optional<TalkingPair> pair_;
    std::optional<ClientProgram> aliceAgain_;
    ClientProgram* alice_ = nullptr;
    std::vector<int16_t> phrase_;
};

TEST_P(RestartedSender, HerNextAlertAndVoiceMessageReachBobLiveAndShowDelivered) {
    talkToBob();
    if (HasFatalFailure()) return;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        GetParam().end(alice());
        alice_ = nullptr;
        startAliceAgain();
        if (HasFatalFailure()) return;
        const std::string text = "back, round " + std::to_string(round);
        alertBob(text);
        if (HasFatalFailure()) return;
        talkToBob();
        if (HasFatalFailure()) return;
        // This program's one voice message and the alert, both delivered.
        EXPECT_TRUE(historyShows(alice(), "bob", [&](const std::vector<json>& entries) {
            int voices = 0, deliveredVoices = 0;
            bool alertDelivered = false;
            for (const auto& entry : entries) {
                voices += isVoice(entry);
                deliveredVoices += isVoice(entry) && delivered(entry);
                alertDelivered = alertDelivered || (isAlert(entry, text) && delivered(entry));
            }
            return alertDelivered && voices == round + 1 && deliveredVoices == voices;
        })) << json(historyOf(alice(), "bob")).dump()
            << alice().log();
        EXPECT_EQ(testnet_.log().find("Failed to decrypt"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, RestartedSender,
    ::testing::Values(Ending{"Quit",
                             [](ClientProgram& alice) {
                                 ASSERT_TRUE(ok(alice.send({{"op", "quit"}}))) << alice.log();
                                 ASSERT_EQ(alice.finish(), 0) << alice.log();
                             }},
                      Ending{"Terminated", [](ClientProgram& alice) { alice.terminate(); }},
                      Ending{"Killed", [](ClientProgram& alice) { alice.crash(); }}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovik::test
