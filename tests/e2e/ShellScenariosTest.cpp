// The client program as a user meets it, against the testnet program on the real
// clock: the exchange of ./run.sh ending in both histories, a backgrounded client
// woken by the push service's VoIP push, and a restart that signs in by itself.
#include "drivers/ControlledProgram.h"

#include "drivers/SourceFolders.h"
#include "kit/audio/WavFile.h"
#include "drivers/SpeechSample.h"
#include "drivers/TalkingPair.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

namespace tovik::test {
namespace {

using nlohmann::json;

// Three scenarios on one fixture, which gives each test its own testnet program and stops the test
// early if that isn't ready. The client programs run on their own, so results that take time are
// polled with becomes, through replies, logs or the history. What a client wrote is read from its
// growing event list, and each scenario ends its clients through quit or, in the last one, leaves
// the second to its destructor.
constexpr int32_t kRate = 16000;

// Polls until the check holds, for at most the bound (real time).
bool becomes(const std::function<bool()>& check, double boundSeconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(boundSeconds * 1000));
    while (!check()) {
        // Once the bound has passed the check runs a last time, so a result that came during the
        // final sleep still counts. The bound is looked at only between checks: a slow check can
        // overrun it.
        if (std::chrono::steady_clock::now() >= end) return check();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

class ShellScenarios : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(testnet_.ready().value("event", ""), "ready") << testnet_.log(); }
    // The entries the history op writes, as "kind" and "in" or "out", with their
    // contact.
    static std::multiset<std::string> historyOf(ClientProgram& client) {
        // Only events added by this request are read; without the starting index, repeated polls
        // would gather earlier answers too.
        const size_t before = client.events().size();
        const auto reply = client.send({{"op", "history"}});
        EXPECT_TRUE(ok(reply)) << reply;
        std::multiset<std::string> entries;
        for (size_t i = before; i < client.events().size(); ++i) {
            const auto& line = client.events()[i];
            if (line.value("event", "") != "history_entry") continue;
            // An entry becomes text such as "ao out bob" or "am in alice"; one without the
            // incoming flag counts as "out".
            entries.insert(line.value("kind", "") + (line.value("incoming", false) ? " in " : " out ") +
                           line.value("contact", ""));
        }
        return entries;
    }

    TestnetProgram testnet_;
};

TEST_F(ShellScenarios, TheExchangeOfTheRunScriptEndsInBothHistories) {
    const auto phrase = speechSample(kRate);
    ASSERT_FALSE(phrase.empty()) << "espeak-ng and sox make the phrase";
    ASSERT_TRUE(kit::audio::WavFile::write(dataFolder() / "alice-in.wav", {kRate, 1, phrase}));
    // The folder has to exist first, because ofstream creates none. The stream is a temporary,
    // closed at the end of its statement, so the file is complete before the pair is built.
    std::filesystem::create_directories(dataFolder() / "alice");
    std::ofstream(dataFolder() / "alice" / "location.json")
        << R"({"latitude":52.52,"longitude":13.405,"accuracy":10,"name":"Alexanderplatz","locality":"Berlin"})";
    TalkingPair pair(testnet_, dataFolder() / "alice-in.wav");
    ASSERT_EQ(pair.connect(json::object()), "");
    auto& alice = pair.alice;
    auto& bob = pair.bob;

    ASSERT_TRUE(ok(alice.send({{"op", "talk"}, {"user", "bob"}}))) << alice.log();
    // The button is held for the phrase and 400 ms more: 32000 samples at 16000 Hz make 2000 ms,
    // so the release comes after 2400 ms and doesn't cut the speech.
    std::this_thread::sleep_for(std::chrono::milliseconds(int(1000.0 * phrase.size() / kRate) + 400));
    ASSERT_TRUE(ok(alice.send({{"op", "release"}})));
    EXPECT_TRUE(ok(alice.send({{"op", "alert"}, {"user", "bob"}, {"text", "Call me"}}))) << alice.log();
    EXPECT_TRUE(ok(alice.send({{"op", "picture"}, {"user", "bob"},
                               {"file", test::fixturesFolder().string() + "/media/pictures/moderator.png"}})));
    EXPECT_TRUE(ok(alice.send({{"op", "location"}, {"user", "bob"}}))) << alice.log();

    // The voice message has a different kind on each side, "ao" for the sender and "ai" for the
    // receiver; the other three keep theirs.
    const std::multiset<std::string> sent = {"ao out bob", "am out bob", "im out bob", "loc out bob"};
    const std::multiset<std::string> heard = {"ai in alice", "am in alice", "im in alice", "loc in alice"};
    const auto holds = [](const std::multiset<std::string>& history, const std::multiset<std::string>& wanted) {
        // Asks only that each wanted entry is there at least once; duplicates and further entries
        // pass.
        for (const auto& entry : wanted)
            if (history.count(entry) == 0) return false;
        return true;
    };
    std::multiset<std::string> alices;
    std::multiset<std::string> bobs;
    EXPECT_TRUE(becomes([&] { return holds(alices = historyOf(alice), sent); }, 15)) << alice.log();
    EXPECT_TRUE(becomes([&] { return holds(bobs = historyOf(bob), heard); }, 15)) << bob.log();
    EXPECT_EQ(pair.quit(), "");
}

TEST_F(ShellScenarios, ABackgroundedClientWokenByAVoipPushKeepsItsConnection) {
    ClientProgram bob("bob", testnet_.resources(), {});
    ASSERT_EQ(bob.registerAndSignIn("bob"), "");
    ASSERT_TRUE(ok(bob.send({{"op", "background"}})));
    // The token comes with the settings of the sign-in; a user without one gets none.
    EXPECT_FALSE(ok(testnet_.send({{"op", "device_push"}, {"to", "nobody"}, {"kind", "voip"}})));
    // A refused push is sent again every 50 ms until one is accepted, and the polling stops there,
    // so bob gets a single accepted VoIP push.
    ASSERT_TRUE(becomes([&] { return ok(testnet_.send({{"op", "device_push"}, {"to", "bob"}, {"kind", "voip"}})); }))
        << bob.log();
    // Both texts must stand in the same copy of the log, in either order.
    EXPECT_TRUE(becomes([&] {
        const auto log = bob.log();
        return log.find("[QAD]PushKit CheckUser") != std::string::npos &&
               log.find("BackgroundKeepAlive started") != std::string::npos;
    })) << bob.log();
    // The defaults are false, so a reply that lacks a field fails. The state is asked before the
    // remote push below, so it shows what the VoIP push alone left behind.
    const auto state = bob.send({{"op", "state"}});
    EXPECT_TRUE(state.value("signedIn", false)) << state;
    EXPECT_TRUE(state.value("background", false)) << state;

    ASSERT_TRUE(ok(testnet_.send(
        {{"op", "device_push"}, {"to", "bob"}, {"kind", "remote"}, {"username", "alice"}, {"type", "a"}})));
    EXPECT_TRUE(becomes([&] { return bob.log().find("[QAD] Received push notification") != std::string::npos; }))
        << bob.log();
    EXPECT_TRUE(ok(bob.send({{"op", "quit"}})));
    EXPECT_EQ(bob.finish(), 0) << bob.log();
}

// The inner block destroys the first program before the second starts under the same name, so the
// two never run at once. The second is given no registration or sign-in command, which leaves the
// sign-in to the program itself. The state is asked only after the completed event, as an earlier
// answer could fall in the middle of signing in.
TEST_F(ShellScenarios, ARestartSignsInByItself) {
    {
        ClientProgram bob("bob", testnet_.resources(), {});
        ASSERT_EQ(bob.registerAndSignIn("bob"), "");
        EXPECT_TRUE(ok(bob.send({{"op", "quit"}})));
        ASSERT_EQ(bob.finish(), 0) << bob.log();
    }
    ClientProgram again("bob", testnet_.resources(), {});
    ASSERT_FALSE(again.wait("EVENT_SIGN_IN_COMPLETED").is_null()) << again.log();
    const auto state = again.send({{"op", "state"}});
    EXPECT_EQ(state.value("username", ""), "bob");
    EXPECT_TRUE(state.value("signedIn", false)) << state;
}

}  // namespace
}  // namespace tovik::test
