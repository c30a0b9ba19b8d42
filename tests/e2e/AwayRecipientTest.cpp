// Two client programs on the testnet program, on the real clock: bob goes away
// (signs out, quits, crashes, signs out and comes back on another device, goes
// to the background without his pipe, loses his network), alice talks to him
// and sends him a text alert, her location and a picture meanwhile, and once bob
// is back his history holds each of them exactly once with its content, his
// loudspeaker plays the phrase she said, and alice's entries show them
// delivered. A stored alert changed on its way is refused and sent again; a voice
// message to bob on standby waits in the store with its audio. A broken stream
// to bob is dropped and made again by him, and what alice sends next reaches him.
#include "drivers/ClientHistory.h"
#include "drivers/SpeechSample.h"
#include "drivers/TalkingPair.h"

#include "drivers/SourceFolders.h"
#include "kit/audio/WavFile.h"
#include "support/Eventually.h"
#include "testnet/VoiceAnalysis.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tovik::test {
namespace {

using nlohmann::json;
using testnet::VoiceAnalysis;

constexpr int32_t kRate = 16000;
constexpr const char* kAlertText = "while you were away";
constexpr const char* kPlace = "Alexanderplatz";

bool delivered(const json& entry) { return entry.value("status", "") == "Delivered"; }
// A picture's entry keeps its delivery in its flags, which its icon shows.
bool pictureDelivered(const json& entry) { return entry.value("state_image", "") == "message_out.png"; }

// One kind of message alice sends: how her entry and bob's are told apart, and
// how her entry shows it delivered.
struct Kind {
    const char* name;
    std::function<bool(const json&)> is;
    std::function<bool(const json&)> delivered;
};
const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all = {
        {"voice", [](const json& entry) { return entry.contains("duration_ms"); }, delivered},
        {"alert",
         [](const json& entry) {
             return entry.value("kind", "") == "am" && entry.value("text", "").find(kAlertText) != std::string::npos;
         },
         delivered},
        {"location", [](const json& entry) { return entry.value("kind", "") == "loc"; }, delivered},
        {"picture", [](const json& entry) { return entry.value("kind", "") == "im"; }, pictureDelivered},
    };
    return all;
}

int count(const std::vector<json>& entries, bool incoming, const Kind& kind) {
    int found = 0;
    for (const auto& entry : entries) found += entry.value("incoming", !incoming) == incoming && kind.is(entry);
    return found;
}

std::string dump(const std::vector<json>& entries) { return json(entries).dump(); }

class AwayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        phrase_ = speechSample(kRate);
        ASSERT_FALSE(phrase_.empty()) << "espeak-ng and sox make the phrase";
        ASSERT_TRUE(kit::audio::WavFile::write(dataFolder() / "alice-in.wav", {kRate, 1, phrase_}));
        std::filesystem::create_directories(dataFolder() / "alice");
        std::ofstream(dataFolder() / "alice" / "location.json")
            << json{{"latitude", 52.52}, {"longitude", 13.405}, {"accuracy", 10}, {"name", kPlace}}.dump();
        ASSERT_TRUE(testnet_.ready().is_object()) << testnet_.log();
        ASSERT_EQ(testnet_.ready().value("event", ""), "ready") << testnet_.log();
        pair_.emplace(testnet_, dataFolder() / "alice-in.wav");
        ASSERT_EQ(pair_->connect(json::object()), "");
        bob_ = &pair_->bob;
    }
    void TearDown() override {
        if (!pair_) return;
        for (auto* client : {&pair_->alice, firstBobQuit_ ? nullptr : &pair_->bob,
                             bobAgain_ ? &*bobAgain_ : nullptr}) {
            if (!client) continue;
            EXPECT_TRUE(ok(client->send({{"op", "quit"}})));
            EXPECT_EQ(client->finish(), 0) << client->log();
        }
    }

public:
    ClientProgram& alice() { return pair_->alice; }
    ClientProgram& bob() { return *bob_; }
    // The program bob first ran, whichever runs for him now.
    ClientProgram& firstBob() { return pair_->bob; }
    TestnetProgram& testnet() { return testnet_; }

    int toldAliceOfBob() { return testnet_.presenceTold("alice", "bob"); }
    // Waits (bounded) until alice has heard of bob `more` times since `before`:
    // that he left, and that he is back.
    void expectAliceHearsOfBob(int before, int more, const char* what) {
        ASSERT_TRUE(eventually(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return toldAliceOfBob() >= before + more;
            },
            15))
            << what << testnet_.records().dump() << (bob_ ? bob().log() : std::string());
    }
    void signIn() { signIn(bob()); }
    static void signIn(ClientProgram& client) {
        ASSERT_TRUE(ok(client.send({{"op", "signin"}, {"username", "bob"}, {"password", "pw-bob"}}))) << client.log();
        ASSERT_FALSE(client.wait("EVENT_SIGN_IN_COMPLETED").is_null()) << client.log();
    }
    void signOut() {
        ASSERT_TRUE(ok(bob().send({{"op", "signout"}}))) << bob().log();
        ASSERT_FALSE(bob().wait("EVENT_SIGN_OUT_COMPLETED").is_null()) << bob().log();
    }
    // The program quits, and a new one with the same data folder takes its place.
    void quit() {
        ASSERT_TRUE(ok(bob().send({{"op", "quit"}})));
        ASSERT_EQ(bob().finish(), 0) << bob().log();
        bob_ = nullptr;
        firstBobQuit_ = true;
    }
    // The program ends at once, signing nothing out.
    void crash() {
        bob().crash();
        bob_ = nullptr;
        firstBobQuit_ = true;
    }
    // Bob is away from his first device, which stays as it is.
    void putFirstBobAside() { bob_ = nullptr; }
    void restart() {
        bobAgain_.emplace("bob", testnet_.resources(),
                          std::vector<std::string>{"--audio-out", (dataFolder() / "bob-out").string()});
        bob_ = &*bobAgain_;
        ASSERT_FALSE(bob().wait("EVENT_SIGN_IN_COMPLETED").is_null()) << bob().log();
        ASSERT_TRUE(ok(bob().send({{"op", "history"}, {"enable", true}}))) << bob().log();
    }
    // Bob's account signs in on another device: a program with a data folder of
    // its own, keeping history from the start.
    void signInOnAnotherDevice() {
        bobAgain_.emplace("bob-phone", testnet_.resources(),
                          std::vector<std::string>{"--audio-out", (dataFolder() / "bob-phone-out").string()});
        bob_ = &*bobAgain_;
        ASSERT_TRUE(ok(bob().send({{"op", "history"}, {"enable", true}}))) << bob().log();
        signIn();
    }

protected:
    // Alice says the phrase to bob, sends the alert, her location and a picture.
    void sendEachKind() {
        ASSERT_EQ(pair_->aliceTalksToBob(double(phrase_.size()) / kRate + 0.4), "");
        for (const json& request :
             {json{{"op", "alert"}, {"user", "bob"}, {"text", kAlertText}}, json{{"op", "location"}, {"user", "bob"}},
              json{{"op", "picture"},
                   {"user", "bob"},
                   {"file", test::fixturesFolder().string() + "/media/pictures/grey.png"}}}) {
            const auto reply = alice().send(request);
            ASSERT_TRUE(ok(reply)) << request.dump() << reply.dump() << alice().log();
        }
    }

    TestnetProgram testnet_;
    std::optional<TalkingPair> pair_;
    // The program that runs for bob after the first quit, or on his other device.
    std::optional<ClientProgram> bobAgain_;
    bool firstBobQuit_ = false;
    ClientProgram* bob_ = nullptr;
    std::vector<int16_t> phrase_;
};

// How bob goes away and comes back, and what else holds once he is.
struct Away {
    const char* name;
    std::function<void(AwayFixture&)> leave;
    std::function<void(AwayFixture&)> comeBack;
    std::function<void(AwayFixture&)> afterwards = nullptr;
};
void PrintTo(const Away& away, std::ostream* out) { *out << away.name; }

class AwayRecipient : public AwayFixture, public ::testing::WithParamInterface<Away> {};

TEST_P(AwayRecipient, WhatAliceSendsMeanwhileReachesBobOnceWhenHeIsBack) {
    const auto& away = GetParam();
    const int before = toldAliceOfBob();
    away.leave(*this);
    if (HasFatalFailure()) return;
    // Alice hears bob leave before she sends.
    expectAliceHearsOfBob(before, 1, "bob left");
    // Bob's playing is counted from before alice talks: a bob in the background
    // may have his pipe back at once and hear her live.
    const size_t heardFrom = bob_ ? bob().events().size() : 0;
    sendEachKind();
    if (HasFatalFailure()) return;

    away.comeBack(*this);
    if (HasFatalFailure()) return;
    // Without his pipe in the background bob is back once his pipe is, which may
    // come before the foreground.
    expectAliceHearsOfBob(before, 2, "bob is back");

    EXPECT_TRUE(historyShows(bob(), "alice", [](const auto& entries) {
        for (const auto& kind : kinds())
            if (count(entries, true, kind) < 1) return false;
        return true;
    })) << dump(historyOf(bob(), "alice")) << bob().log();
    EXPECT_TRUE(historyShows(alice(), "bob", [](const auto& entries) {
        for (const auto& kind : kinds()) {
            if (count(entries, false, kind) != 1) return false;
            for (const auto& entry : entries)
                if (!entry.value("incoming", true) && kind.is(entry) && !kind.delivered(entry))
                    return false;
        }
        return true;
    })) << dump(historyOf(alice(), "bob")) << testnet_.records().dump() << alice().log();

    // Nothing came twice once alice's entries settled.
    const auto bobs = historyOf(bob(), "alice");
    for (const auto& kind : kinds()) EXPECT_EQ(count(bobs, true, kind), 1) << kind.name << dump(bobs);
    for (const auto& entry : bobs)
        if (entry.value("kind", "") == "loc") {
            EXPECT_NE(entry.value("text", "").find(kPlace), std::string::npos) << entry;
        }
    EXPECT_EQ(bob().log().find("Failed to decrypt"), std::string::npos) << bob().log();
    EXPECT_EQ(bob().log().find("invalid key"), std::string::npos) << bob().log();

    // What bob's loudspeaker played lines up with the phrase (the stored message
    // may come in a codec of another rate than alice's microphone).
    // Bob's events are read with each request's reply, so the wait asks for his history.
    // A live message cut off as bob left may have played in part before the
    // message sent again once he was back: the wait is for a whole one.
    const double phraseSeconds = double(phrase_.size()) / kRate;
    kit::audio::WavAudio played;
    ASSERT_TRUE(eventually(
        [&] {
            historyOf(bob(), "alice");
            played = longestSegment(playedSegments(bob().events(), heardFrom)).audio;
            return played.sampleRate > 0 && double(played.samples.size()) / played.sampleRate >= phraseSeconds * 0.9;
        },
        30))
        << bob().log();
    const auto reference = VoiceAnalysis::envelope(phrase_, kRate);
    const auto output = VoiceAnalysis::envelope(played.samples, int32_t(played.sampleRate));
    const auto pieces = VoiceAnalysis::alignPieces(reference, output, int(output.size()));
    EXPECT_GE(pieces.leastCorrelation, 0.9) << VoiceAnalysis::describe(pieces) << testnet_.records().dump()
                                            << bob().log();
    if (away.afterwards) away.afterwards(*this);
}

INSTANTIATE_TEST_SUITE_P(
    Aways, AwayRecipient,
    ::testing::Values(
        Away{"SignedOut", [](AwayFixture& test) { test.signOut(); }, [](AwayFixture& test) { test.signIn(); }},
        Away{"QuitAndRestarted", [](AwayFixture& test) { test.quit(); }, [](AwayFixture& test) { test.restart(); }},
        Away{"CrashedAndRestarted", [](AwayFixture& test) { test.crash(); }, [](AwayFixture& test) { test.restart(); }},
        // What waited went to the device that asked for it first; the first device,
        // signing in after it, opens nothing it cannot and holds nothing twice.
        Away{"SignedOutThenBackOnAnotherDevice",
             [](AwayFixture& test) {
                 test.signOut();
                 test.putFirstBobAside();
             },
             [](AwayFixture& test) { test.signInOnAnotherDevice(); },
             [](AwayFixture& test) {
                 AwayFixture::signIn(test.firstBob());
                 if (::testing::Test::HasFatalFailure()) return;
                 const auto entries = historyOf(test.firstBob(), "alice");
                 for (const auto& kind : kinds())
                     EXPECT_LE(count(entries, true, kind), 1) << kind.name << dump(entries);
                 const std::string log = test.firstBob().log();
                 EXPECT_EQ(log.find("Failed to decrypt"), std::string::npos) << log;
                 EXPECT_EQ(log.find("invalid key"), std::string::npos) << log;
             }},
        Away{"InTheBackgroundWithoutHisPipe",
             [](AwayFixture& test) {
                 ASSERT_TRUE(ok(test.bob().send({{"op", "background"}}))) << test.bob().log();
                 ASSERT_TRUE(ok(test.testnet().send({{"op", "close_pipe"}})));
             },
             [](AwayFixture& test) {
                 ASSERT_TRUE(ok(test.bob().send({{"op", "foreground"}}))) << test.bob().log();
             }},
        Away{"Offline",
             [](AwayFixture& test) {
                 ASSERT_TRUE(ok(test.bob().send({{"op", "network"}, {"state", "down"}}))) << test.bob().log();
             },
             [](AwayFixture& test) {
                 ASSERT_TRUE(ok(test.bob().send({{"op", "network"}, {"state", "up"}}))) << test.bob().log();
                 ASSERT_FALSE(test.bob().wait("EVENT_SIGN_IN_COMPLETED").is_null()) << test.bob().log();
             }}),
    [](const ::testing::TestParamInfo<Away>& info) { return std::string(info.param.name); });

// Bob's program is on standby without his network, as one the push service can
// wake, so alice's alert waits in testnet's store, enciphered to him as it came;
// the copy he is handed has a byte of its body changed. He refuses it with a
// line naming alice and the message and answers nothing; the store hands it
// back to alice, whose history sends it again: her entry ends delivered and bob,
// still the same program, holds it once.
TEST_F(AwayFixture, AStoredAlertChangedOnItsWayIsRefusedWithALineAndSentAgain) {
    ASSERT_TRUE(ok(testnet().send({{"op", "offline_alter"}, {"to", "bob"}, {"altered", true}})));
    ASSERT_TRUE(ok(testnet().send({{"op", "standby"}, {"to", "bob"}, {"standby", true}})));
    const int before = toldAliceOfBob();
    ASSERT_TRUE(ok(bob().send({{"op", "network"}, {"state", "down"}}))) << bob().log();
    expectAliceHearsOfBob(before, 1, "bob left");
    if (HasFatalFailure()) return;
    const auto reply = alice().send({{"op", "alert"}, {"user", "bob"}, {"text", kAlertText}});
    ASSERT_TRUE(ok(reply)) << reply.dump() << alice().log();
    const auto keptAlerts = [this] {
        int kept = 0;
        for (const auto& line : testnet().records()["offline"].value("messages", json::array()))
            kept += line.value("from", "") == "alice" && line.value("kept", false);
        return kept;
    };
    ASSERT_TRUE(eventually(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return keptAlerts() > 0;
        },
        15))
        << testnet().records().dump() << alice().log();

    ASSERT_TRUE(ok(bob().send({{"op", "network"}, {"state", "up"}}))) << bob().log();
    ASSERT_FALSE(bob().wait("EVENT_SIGN_IN_COMPLETED").is_null()) << bob().log();
    const Kind& alert = kinds()[1];
    EXPECT_TRUE(historyShows(alice(), "bob", [&](const auto& entries) {
        for (const auto& entry : entries)
            if (!entry.value("incoming", true) && alert.is(entry)) return alert.delivered(entry);
        return false;
    })) << dump(historyOf(alice(), "bob")) << testnet().records().dump() << alice().log() << bob().log();
    // The line names alice, the packet and her message.
    const std::string bobsLog = bob().log();
    const size_t refused = bobsLog.find("cannot open the request from alice (id ");
    ASSERT_NE(refused, std::string::npos) << bobsLog;
    EXPECT_LT(bobsLog.find(", message ", refused), bobsLog.find('\n', refused)) << bobsLog.substr(refused, 200);
    EXPECT_NE(alice().log().find("refused by the recipient: sending again"), std::string::npos) << alice().log();
    EXPECT_TRUE(historyShows(bob(), "alice", [&](const auto& entries) { return count(entries, true, alert) == 1; }))
        << dump(historyOf(bob(), "alice"));
    EXPECT_EQ(count(historyOf(bob(), "alice"), true, alert), 1);
}

// Bob's program is on standby without his network, so what alice says to him
// waits in testnet's store with its audio; once he is back the store hands him
// the message on her behalf, his loudspeaker plays the phrase, he answers the
// store and tells alice it was delivered: her history does not send it again.
TEST_F(AwayFixture, AVoiceMessageToBobOnStandbyWaitsInTheStoreWithItsAudio) {
    ASSERT_TRUE(ok(testnet().send({{"op", "standby"}, {"to", "bob"}, {"standby", true}})));
    const int before = toldAliceOfBob();
    ASSERT_TRUE(ok(bob().send({{"op", "network"}, {"state", "down"}}))) << bob().log();
    expectAliceHearsOfBob(before, 1, "bob left");
    if (HasFatalFailure()) return;
    const size_t heardFrom = bob().events().size();
    ASSERT_EQ(pair_->aliceTalksToBob(double(phrase_.size()) / kRate + 0.4), "");
    const auto storedVoice = [this] {
        for (const auto& line : testnet().records()["offline"].value("messages", json::array()))
            if (line.value("command", "") == "message") return line;
        return json();
    };
    ASSERT_TRUE(eventually(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return storedVoice().value("kept", false);
        },
        15))
        << testnet().records().dump() << alice().log();

    ASSERT_TRUE(ok(bob().send({{"op", "network"}, {"state", "up"}}))) << bob().log();
    ASSERT_FALSE(bob().wait("EVENT_SIGN_IN_COMPLETED").is_null()) << bob().log();
    const Kind& voice = kinds()[0];
    EXPECT_TRUE(historyShows(alice(), "bob", [&](const auto& entries) {
        return count(entries, false, voice) == 1 && std::any_of(entries.begin(), entries.end(), [&](const json& entry) {
                   return !entry.value("incoming", true) && voice.is(entry) && voice.delivered(entry);
               });
    })) << dump(historyOf(alice(), "bob")) << testnet().records().dump() << alice().log() << bob().log();
    EXPECT_TRUE(historyShows(bob(), "alice", [&](const auto& entries) { return count(entries, true, voice) == 1; }))
        << dump(historyOf(bob(), "alice")) << bob().log();
    const json stored = storedVoice();
    EXPECT_TRUE(stored.value("delivered", false)) << stored;
    EXPECT_TRUE(stored.value("acknowledged", false)) << stored;
    EXPECT_FALSE(stored.value("resend_asked", true)) << stored;
    EXPECT_EQ(bob().log().find("invalid key"), std::string::npos) << bob().log();

    const double phraseSeconds = double(phrase_.size()) / kRate;
    kit::audio::WavAudio played;
    ASSERT_TRUE(eventually(
        [&] {
            historyOf(bob(), "alice");
            played = longestSegment(playedSegments(bob().events(), heardFrom)).audio;
            return played.sampleRate > 0 && double(played.samples.size()) / played.sampleRate >= phraseSeconds * 0.9;
        },
        30))
        << bob().log();
    const auto reference = VoiceAnalysis::envelope(phrase_, kRate);
    const auto output = VoiceAnalysis::envelope(played.samples, int32_t(played.sampleRate));
    const auto pieces = VoiceAnalysis::alignPieces(reference, output, int(output.size()));
    EXPECT_GE(pieces.leastCorrelation, 0.9) << VoiceAnalysis::describe(pieces);
    // Only the store's copy reached him: the begin was not sent again.
    int begins = 0;
    for (const auto& line : testnet().records()["offline"].value("messages", json::array()))
        begins += line.value("command", "") == "message";
    EXPECT_EQ(begins, 1) << testnet().records().dump();
}

// The supernode's stream to bob breaks: bytes that no parser takes for a packet
// come next. Bob drops that pipe and makes it again by himself, still signed in;
// the alert and the voice message alice sends next reach him and show delivered
// at her side, and bob's history keeps all it held.
TEST_F(AwayFixture, ABrokenStreamIsMadeAgainByBobAndWhatAliceSendsNextReachesHim) {
    const auto alert = [this](const std::string& text) {
        const auto reply = alice().send({{"op", "alert"}, {"user", "bob"}, {"text", text}});
        EXPECT_TRUE(ok(reply)) << reply.dump() << alice().log();
        return !bob().wait("EVENT_CALL_ALERT").is_null();
    };
    ASSERT_TRUE(alert("before the fault")) << bob().log();
    ASSERT_TRUE(historyShows(bob(), "alice", [](const auto& entries) { return !entries.empty(); })) << bob().log();
    const auto bobsBefore = historyOf(bob(), "alice");
    const int reconnectsBefore = testnet().records().value("reconnects", 0);
    // The network took his reconnect and his client has ended it, signed in.
    const auto reconnected = [&] {
        if (testnet().records().value("reconnects", 0) <= reconnectsBefore) return false;
        const auto state = bob().send({{"op", "state"}});
        return state.value("signedIn", false) && !state.value("fastReconnect", true);
    };

    const auto broken = std::chrono::steady_clock::now();
    ASSERT_TRUE(ok(testnet().send({{"op", "break_pipe"}, {"to", "bob"}, {"fault", "garbage"}})));
    ASSERT_TRUE(eventually(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return reconnected();
        },
        30))
        << bob().log();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - broken).count();
    RecordProperty("fault_to_reconnected_ms", static_cast<int>(seconds * 1000));
    std::printf("From the broken stream to bob reconnected: %.3f s\n", seconds);
    const std::string log = bob().log();
    EXPECT_NE(log.find("[SVR] onSocket: parser has failed, closing the pipe to reconnect"), std::string::npos) << log;
    for (const auto& event : bob().events()) EXPECT_NE(event.value("event", ""), "EVENT_SIGN_OUT_STARTED");

    ASSERT_TRUE(alert(kAlertText)) << bob().log();
    ASSERT_EQ(pair_->aliceTalksToBob(double(phrase_.size()) / kRate + 0.4), "");
    const std::vector<Kind> sent(kinds().begin(), kinds().begin() + 2);  // the voice message and the alert
    EXPECT_TRUE(historyShows(alice(), "bob", [&](const auto& entries) {
        for (const auto& kind : sent) {
            if (count(entries, false, kind) != 1) return false;
            for (const auto& entry : entries)
                if (!entry.value("incoming", true) && kind.is(entry) && !kind.delivered(entry)) return false;
        }
        return true;
    })) << dump(historyOf(alice(), "bob")) << alice().log();
    EXPECT_TRUE(historyShows(bob(), "alice", [&](const auto& entries) {
        for (const auto& kind : sent)
            if (count(entries, true, kind) != 1) return false;
        return true;
    })) << dump(historyOf(bob(), "alice")) << bob().log();
    const auto bobsAfter = historyOf(bob(), "alice");
    for (const auto& before : bobsBefore)
        EXPECT_TRUE(std::any_of(bobsAfter.begin(), bobsAfter.end(), [&](const json& after) {
            return after.value("kind", "") == before.value("kind", "") &&
                   after.value("time", 0.0) == before.value("time", 0.0);
        })) << before.dump() << dump(bobsAfter);
}

}  // namespace
}  // namespace tovik::test
