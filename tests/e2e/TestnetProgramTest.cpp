// Client programs signing in to the testnet program, both driven through their
// controls: registration and sign-in, the soft sign-out and the simplified sign-in,
// the countdown after dead login servers and after a stopped network.
#include "drivers/ControlledProgram.h"
#include "support/Eventually.h"
#include "testnet/NetworkControl.h"
#include "testnet/TestNetwork.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>

namespace tovik::test {
namespace {

// Runs client programs against the testnet program and checks them from two sides: the replies and
// events a client writes, and the records the testnet keeps. Each fixture test has a testnet of
// its own, ready before the body starts, and makes its clients from that testnet's resources
// folder. The usual path is to send an op, wait for the event it leads to, then compare the
// records. The TestnetProgramStart cases do without the fixture, since they are about options,
// printed text and exit status.
class TestnetProgramTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(testnet_.ready().value("event", ""), "ready") << testnet_.log(); }

    TestnetProgram testnet_;
};

TEST_F(TestnetProgramTest, TwoClientsRegisterAndSignInThroughTheAnsweringLoginServer) {
    ClientProgram ann("ann", testnet_.resources());
    ClientProgram bob("bob", testnet_.resources());
    ASSERT_EQ(ann.registerAndSignIn("ann"), "");
    ASSERT_EQ(bob.registerAndSignIn("bob"), "");
    const auto state = ann.send({{"op", "state"}});
    EXPECT_EQ(state.value("signedIn", false), true);
    EXPECT_EQ(state.value("username", ""), "ann");
    const auto records = testnet_.records();
    // Exactly one subscribe for each client, while the logons below have only a lower bound, so an
    // additional logon does not fail the test.
    EXPECT_EQ(records.value("subscribes", 0), 2);
    EXPECT_GE(records["logons"].at(0).get<int>(), 2);
    EXPECT_EQ(records["logons"].at(1).get<int>(), 0) << "the dead one";
    for (auto* client : {&ann, &bob}) {
        EXPECT_TRUE(ok(client->send({{"op", "quit"}})));
        EXPECT_EQ(client->finish(), 0) << client->log();
    }
}

TEST_F(TestnetProgramTest, ASoftSignOutKeepsTheKeysSoTheNextSignInSkipsTheLoginServers) {
    ClientProgram ann("ann", testnet_.resources());
    ASSERT_EQ(ann.registerAndSignIn("ann"), "");
    // Taken as a baseline after the first sign-in, so the later comparison does not depend on how
    // many logons that one needed.
    const int logons = testnet_.records()["logons"].at(0).get<int>();
    ASSERT_TRUE(ok(ann.send({{"op", "softsignout"}})));
    const auto signedOut = ann.wait("EVENT_SIGN_OUT_COMPLETED");
    ASSERT_FALSE(signedOut.is_null()) << ann.log();
    // The fallback is the opposite of the expected value, here and for the full sign-out below, so
    // an event without the field fails.
    EXPECT_EQ(signedOut.value("soft", false), true);
    // No username or password is given: the client has to use what the soft sign-out kept.
    ASSERT_TRUE(ok(ann.send({{"op", "signin"}})));
    ASSERT_FALSE(ann.wait("EVENT_SIGN_IN_COMPLETED").is_null()) << ann.log();
    const auto records = testnet_.records();
    EXPECT_EQ(records["logons"].at(0).get<int>(), logons) << "simplified: no logon";
    // One subscribe from each sign-in: the second skips the logon but still subscribes.
    EXPECT_EQ(records.value("subscribes", 0), 2);
    ASSERT_TRUE(ok(ann.send({{"op", "signout"}})));
    EXPECT_EQ(ann.wait("EVENT_SIGN_OUT_COMPLETED").value("soft", true), false);
}

TEST_F(TestnetProgramTest, DeadLoginServersGiveTheCountdownAndARevivedOneBringsTheClientOnline) {
    ClientProgram ann("ann", testnet_.resources());
    // The account is made while the servers answer, so the sign-in below fails for want of a
    // server and not for an unknown user.
    ASSERT_TRUE(ok(ann.send({{"op", "register"}, {"username", "ann"}, {"password", "pw"}})));
    ASSERT_FALSE(ann.wait("EVENT_ACCOUNT_CREATED").is_null()) << ann.log();
    // Server 1 is dead from the start, as the first test shows, so switching 0 and 2 leaves none
    // alive.
    for (size_t index : {0, 2}) ASSERT_TRUE(testnet_.switchLoginServer(index, {{"dead", true}}));

    ASSERT_TRUE(ok(ann.send({{"op", "signin"}, {"username", "ann"}, {"password", "pw"}})));
    ASSERT_FALSE(ann.wait("EVENT_SIGN_IN_FAILED").is_null()) << ann.log();
    const auto countdown = ann.wait("EVENT_RECONNECT_COUNT_DOWN");
    ASSERT_FALSE(countdown.is_null()) << ann.log();
    EXPECT_EQ(countdown.value("seconds", 0), 5);

    // Revived before the clock moves, because the retry comes when the countdown runs out. One
    // living server out of three is enough.
    ASSERT_TRUE(testnet_.switchLoginServer(0, {{"dead", false}}));
    // Moves the client's time by the whole countdown of 5 seconds, so the test need not sit
    // through it.
    ASSERT_TRUE(ok(ann.send({{"op", "advance"}, {"seconds", 5}})));
    ASSERT_FALSE(ann.wait("EVENT_SIGN_IN_COMPLETED").is_null()) << ann.log();
}

TEST_F(TestnetProgramTest, AStoppedNetworkGivesTheFailureEventsAndTheCountdown) {
    ClientProgram ann("ann", testnet_.resources());
    // The client is started while the network is up, and the network is gone before the sign-in.
    // That ann was never registered makes no difference, as nobody is left to answer.
    ASSERT_EQ(testnet_.finish(), 0) << testnet_.log();
    ASSERT_TRUE(ok(ann.send({{"op", "signin"}, {"username", "ann"}, {"password", "pw"}})));
    ASSERT_FALSE(ann.wait("EVENT_ERROR").is_null()) << ann.log();
    ASSERT_FALSE(ann.wait("EVENT_SIGN_IN_FAILED").is_null()) << ann.log();
    EXPECT_EQ(ann.wait("EVENT_RECONNECT_COUNT_DOWN").value("seconds", 0), 5) << ann.log();
    EXPECT_EQ(ann.send({{"op", "state"}}).value("reconnecting", false), true);
}

TEST(TestnetProgramStart, WithoutAResourcesFolderTheNetworkMakesItsOwnUnderItsHomeNamesItAndQuits) {
    // Only --control is passed, so the program has to choose the resources folder itself.
    ControlledProgram testnet(testnetProgram(), {"--control"}, {}, dataFolder() / "own-resources.log");
    const auto ready = testnet.readLine();
    ASSERT_EQ(ready.value("event", ""), "ready") << testnet.log();
    const std::filesystem::path resources = ready.value("resources", "");
    // Only the parent is compared, which leaves the folder's own name to the program.
    EXPECT_EQ(resources.parent_path(), dataFolder() / "testnet") << resources;
    EXPECT_TRUE(std::filesystem::exists(resources / "deployment.json")) << resources;
    // The log goes to stderr through the program's logger thread: it may follow the event.
    EXPECT_TRUE(eventually([&] { return testnet.log().find(resources.string()) != std::string::npos; }))
        << "the log names it too";
    EXPECT_TRUE(ok(testnet.send({{"op", "quit"}}))) << testnet.log();
    EXPECT_EQ(testnet.finish(), 0) << testnet.log();
}

// Each op the control takes is listed by --help, under its name at the start of a
// line; the network's own control says which ops it takes.
TEST(TestnetProgramStart, TheHelpListsEveryOpTheControlTakes) {
    // The op names come from a network inside this process and the text from a run of the program,
    // so an op added to the control but not to the help fails here.
    testnet::TestNetwork network{testnet::TestNetwork::Options{}};
    std::string error;
    ASSERT_TRUE(network.start(&error)) << error;
    const testnet::NetworkControl control(network);
    auto [status, help] = runTestnet("--help");
    EXPECT_EQ(status, 0) << help;
    const auto ops = control.reader().opNames();
    // With no names the loop below would pass without checking anything.
    ASSERT_FALSE(ops.empty());
    for (const auto& op : ops) {
        const std::string entry = "\n  " + op;
        const auto at = help.find(entry);
        // The character after the name must end it, so "voice_peer_talk" does not pass for
        // "voice_peer". find() gives the first match only, so a shorter op has to be listed ahead
        // of a longer one that begins with it.
        const bool listed = at != std::string::npos && (help[at + entry.size()] == ' ' || help[at + entry.size()] == '\n');
        EXPECT_TRUE(listed) << "\"" << op << "\" is not listed:\n" << help;
    }
}

TEST(TestnetProgramStart, TheClientRefusesToStartWithAnAudioInputItCannotRead) {
    // Only a path is built here; no file is created at it.
    const auto missing = std::filesystem::temp_directory_path() / "tovik-no-such-input.wav";
    auto [status, output] = runClient("--audio-in " + missing.string());
    EXPECT_EQ(status, 2) << output;
    EXPECT_NE(output.find("tovik: --audio-in " + missing.string() + ": cannot read"), std::string::npos) << output;
    EXPECT_EQ(output.find("started"), std::string::npos) << "refused before the start";
}

TEST(TestnetProgramStart, TheClientRefusesToStartWhenNoSoundCardOpens) {
    // A driver that does not exist stands for a machine without sound.
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // The client inherits the driver name from this process's environment, where it stays set for
    // whatever is started later.
    auto [status, output] = runClient("--audio-device");
    EXPECT_EQ(status, 2) << output;
    EXPECT_NE(output.find("tovik: --audio-device: no sound driver"), std::string::npos) << output;
}

TEST(TestnetProgramStart, AScriptGivesTheSameRepliesAndOneThatCannotBeReadStopsTheStart) {
    const auto script = dataFolder() / "requests";
    // The stream is a temporary, closed at the end of this statement, so the whole script is on
    // disk before the client opens it.
    std::ofstream(script) << R"({"id":1,"op":"state"})" << "\n"
                          << R"({"id":2,"op":"wait","event":"EVENT_KICKED","timeout":0.2})" << "\n"
                          << R"({"id":3,"op":"quit"})" << "\n";
    auto [status, output] = runClient("--script " + script.string());
    EXPECT_EQ(status, 0) << output;
    // The match stops after signedIn, which leaves the other fields of the state reply free to
    // change.
    EXPECT_NE(output.find(R"({"id":1,"ok":true,"signedIn":false,)"), std::string::npos) << output;
    // The wait asks for 0.2 seconds but is ended by the quit after it: the client reads on through
    // the script while a wait is pending, and still answers that wait.
    EXPECT_NE(output.find(R"({"id":2,"ok":false,"error":"ended by quit"})"), std::string::npos) << output;
    EXPECT_NE(output.find(R"({"id":3,"ok":true})"), std::string::npos) << output;

    std::tie(status, output) = runClient("--script /nonexistent/requests");
    EXPECT_EQ(status, 2) << output;
    EXPECT_NE(output.find("tovik: --script /nonexistent/requests:"), std::string::npos) << output;
    // The script is the readable one from above, so status 2 comes from giving both options
    // together.
    std::tie(status, output) = runClient("--control --script " + script.string());
    EXPECT_EQ(status, 2) << output;
}

}  // namespace
}  // namespace tovik::test
