// tovik --window as a person uses it, on an X server of the test's own beside the
// testnet program: alice signs in, her window is closed, the program starts again
// and signs her in by itself, and the space bar held over the talk screen of bob
// (a client program of his own) talks to him: his loudspeaker plays her phrase,
// and her history shows the message delivered.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "drivers/ClientHistory.h"
#include "drivers/ControlledProgram.h"
#include "drivers/SpeechSample.h"
#include "drivers/TalkingPair.h"
#include "harness/ProgramWindow.h"
#include "harness/ScreenFiles.h"
#include "harness/XvfbServer.h"
#include "kit/audio/WavFile.h"
#include "support/Eventually.h"
#include "support/LeakCheck.h"

// Last: Xlib's macros (None, Always) would clash with the names of the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace tovik::test {
namespace {

using nlohmann::json;

constexpr int32_t kRate = 16000;

class WindowRestartTest : public ::testing::Test {
protected:
    void SetUp() override {
        skipLeakCheckAtExit();
        ASSERT_TRUE(server_.start()) << "Xvfb did not start";
        display_ = XOpenDisplay(server_.display().c_str());
        ASSERT_NE(display_, nullptr);
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        phrase_ = speechSample(kRate);
        ASSERT_FALSE(phrase_.empty()) << "espeak-ng and sox make the phrase";
        ASSERT_TRUE(kit::audio::WavFile::write(input(), {kRate, 1, phrase_}));
        ASSERT_EQ(testnet_.ready().value("event", ""), "ready") << testnet_.log();
    }
    void TearDown() override {
        if (display_) XCloseDisplay(display_);
    }

    static std::filesystem::path input() { return dataFolder() / "alice-in.wav"; }
    // alice's program with its window, on her data folder; the window-owning
    // process skips its leak check at exit, as this one does.
    std::unique_ptr<ControlledProgram> aliceWithWindow() {
        const char* given = std::getenv("ASAN_OPTIONS");
        const std::string sanitizer = (given && *given ? std::string(given) + ":" : std::string()) + "detect_leaks=0";
        return std::make_unique<ControlledProgram>(
            clientProgram(), std::vector<std::string>{"--window", "--control", "--audio-in", input().string()},
            ControlledProgram::Environment{{"TOVIK_HOME", (dataFolder() / "alice").string()},
                                           {"TOVIK_RESOURCES", testnet_.resources()},
                                           {"ASAN_OPTIONS", sanitizer}},
            dataFolder() / "alice.log");
    }
    static json waitFor(ControlledProgram& program, const std::string& event) {
        const auto reply = program.send({{"op", "wait"}, {"event", event}, {"timeout", 30}}, 35);
        return ok(reply) ? reply["event"] : json();
    }
    // The closed window's program writes its last lines and ends with status 0.
    static bool endsByItself(ControlledProgram& program) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!program.readLine(30).is_null())
            if (std::chrono::steady_clock::now() > end) return false;
        return program.finish() == 0;
    }
    // The pointer over the window, where the X server sends the keys without a
    // window manager to give the focus.
    void pointAt(XWindowId window) {
        XWindowAttributes attributes;
        ASSERT_TRUE(XGetWindowAttributes(display_, window, &attributes));
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), attributes.width / 2,
                              attributes.height / 8, &x, &y, &child);
        XTestFakeMotionEvent(display_, -1, x, y, 0);
        XFlush(display_);
    }

    XvfbServer server_;
    Display* display_ = nullptr;
    TestnetProgram testnet_;
    std::vector<int16_t> phrase_;
};

TEST_F(WindowRestartTest, ClosedAndStartedAgainTheSpaceBarsTalkReachesTheContact) {
    ClientProgram bob("bob", testnet_.resources(), {"--audio-out", (dataFolder() / "bob-out").string()});
    ASSERT_EQ(bob.registerAndSignIn("bob"), "");
    auto alice = aliceWithWindow();
    ASSERT_NE(waitForWindow(display_, "Tovik", 30), 0u) << alice->log();
    ASSERT_TRUE(ok(alice->send({{"op", "register"}, {"username", "alice"}, {"password", "pw-alice"}})));
    ASSERT_FALSE(waitFor(*alice, "EVENT_ACCOUNT_CREATED").is_null()) << alice->log();
    ASSERT_TRUE(ok(alice->send({{"op", "signin"}, {"username", "alice"}, {"password", "pw-alice"}})));
    ASSERT_FALSE(waitFor(*alice, "EVENT_SIGN_IN_COMPLETED").is_null()) << alice->log();
    ASSERT_TRUE(ok(alice->send({{"op", "history"}, {"enable", true}}))) << alice->log();
    ASSERT_TRUE(ok(alice->send({{"op", "add"}, {"username", "bob"}}))) << alice->log();
    ASSERT_TRUE(ok(bob.send({{"op", "add"}, {"username", "alice"}}))) << bob.log();
    ASSERT_TRUE(testnet_.awaitPresence("alice", "bob") && testnet_.awaitPresence("bob", "alice"))
        << testnet_.records().dump();

    const int toldBefore = testnet_.presenceTold("alice", "bob");
    closeWindow(display_, waitForWindow(display_, "Tovik", 5));
    EXPECT_TRUE(endsByItself(*alice)) << alice->log();

    alice = aliceWithWindow();
    const XWindowId window = waitForWindow(display_, "Tovik", 30);
    ASSERT_NE(window, 0u) << alice->log();
    ASSERT_FALSE(waitFor(*alice, "EVENT_SIGN_IN_COMPLETED").is_null()) << "no sign-in by itself\n" << alice->log();
    // bob's presence comes to this program, and his talk screen opens.
    ASSERT_TRUE(eventually(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return testnet_.presenceTold("alice", "bob") > toldBefore;
        },
        15))
        << testnet_.records().dump() << alice->log();
    ASSERT_TRUE(ok(alice->send({{"op", "select"}, {"user", "bob"}}))) << alice->log();
    std::this_thread::sleep_for(std::chrono::seconds(1));

    const size_t heardFrom = bob.events().size();
    pointAt(window);
    const KeyCode space = XKeysymToKeycode(display_, XK_space);
    XTestFakeKeyEvent(display_, space, True, 0);
    XFlush(display_);
    const double phraseSeconds = double(phrase_.size()) / kRate;
    std::this_thread::sleep_for(std::chrono::milliseconds(int((phraseSeconds + 0.4) * 1000)));
    const auto whileTalking = grabWindow(display_, window);
    XTestFakeKeyEvent(display_, space, False, 0);
    XFlush(display_);
    EXPECT_FALSE(saveScreenImage("window-talk-after-restart", whileTalking).empty());

    EXPECT_TRUE(eventually(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ok(bob.send({{"op", "state"}}));
            const auto played = longestSegment(playedSegments(bob.events(), heardFrom)).audio;
            return played.sampleRate > 0 && double(played.samples.size()) / played.sampleRate >= phraseSeconds * 0.9;
        },
        20))
        << "bob heard nothing live\n"
        << alice->log();
    EXPECT_TRUE(historyShows(*alice, "bob", [](const std::vector<json>& entries) {
        for (const auto& entry : entries)
            if (!entry.value("incoming", true) && entry.contains("duration_ms"))
                return entry.value("status", "") == "Delivered";
        return false;
    })) << json(historyOf(*alice, "bob")).dump();

    closeWindow(display_, window);
    EXPECT_TRUE(endsByItself(*alice)) << alice->log();
    EXPECT_TRUE(ok(bob.send({{"op", "quit"}})));
    EXPECT_EQ(bob.finish(), 0) << bob.log();
}

}  // namespace
}  // namespace tovik::test
