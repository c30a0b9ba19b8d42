// tovik --window as a person uses it, on an X server of the test's own beside the
// testnet program: alice signs in, her window is closed, the program starts again
// and signs her in by itself. The space bar held over the talk screen of bob (a
// client program of his own) talks to him: his loudspeaker plays her phrase, and her
// history shows the message delivered. A picture she sent him keeps its thumbnail
// in her Recents across the restart.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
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
#include "kit/audio/WavFile.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/Screen.h"
#include "support/Eventually.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowRestartFixture.h"

namespace tovik::test {
namespace {

using nlohmann::json;

constexpr int32_t kRate = 16000;

class WindowRestartTest : public WindowRestartFixture {
protected:
    void SetUp() override {
        WindowRestartFixture::SetUp();
        if (HasFatalFailure()) return;
        phrase_ = speechSample(kRate);
        ASSERT_FALSE(phrase_.empty()) << "espeak-ng and sox make the phrase";
        ASSERT_TRUE(kit::audio::WavFile::write(input(), {kRate, 1, phrase_}));
    }

    static std::filesystem::path input() { return dataFolder() / "alice-in.wav"; }
    std::unique_ptr<ControlledProgram> aliceWithWindow() {
        return WindowRestartFixture::aliceWithWindow({"--audio-in", input().string()});
    }
    // alice's window shows; she registers and signs in, turns her history on, and
    // she and bob add each other, until each has the other's presence.
    void signInBeside(ControlledProgram& alice, ClientProgram& bob) {
        registeredAndSignedIn(alice);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(ok(alice.send({{"op", "history"}, {"enable", true}}))) << alice.log();
        ASSERT_TRUE(ok(alice.send({{"op", "add"}, {"username", "bob"}}))) << alice.log();
        ASSERT_TRUE(ok(bob.send({{"op", "add"}, {"username", "alice"}}))) << bob.log();
        ASSERT_TRUE(testnet_.awaitPresence("alice", "bob") && testnet_.awaitPresence("bob", "alice"))
            << testnet_.records().dump();
    }

    std::vector<int16_t> phrase_;
};

TEST_F(WindowRestartTest, ClosedAndStartedAgainTheSpaceBarsTalkReachesTheContact) {
    ClientProgram bob("bob", testnet_.resources(), {"--audio-out", (dataFolder() / "bob-out").string()});
    ASSERT_EQ(bob.registerAndSignIn("bob"), "");
    auto alice = aliceWithWindow();
    signInBeside(*alice, bob);
    if (HasFatalFailure()) return;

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

// The picture's red, as its thumbnail shows it; a crossed-out grey glyph has none.
size_t redPixels(const kit::Image& shown) {
    size_t red = 0;
    for (int y = 0; y < shown.pixelHeight(); ++y)
        for (int x = 0; x < shown.pixelWidth(); ++x) {
            const auto p = shown.pixelAt(x, y);
            if (p.red > 100 && p.green < 40 && p.blue < 40) ++red;
        }
    return red;
}

// The thumbnail is ~90 points of red at the window's scale; a few stray pixels are not it.
constexpr size_t kThumbnailRed = 500;

TEST_F(WindowRestartTest, ClosedAndStartedAgainRecentsShowsTheSentPicturesThumbnail) {
    ClientProgram bob("bob", testnet_.resources(), std::vector<std::string>{});
    ASSERT_EQ(bob.registerAndSignIn("bob"), "");
    auto alice = aliceWithWindow();
    signInBeside(*alice, bob);
    if (HasFatalFailure()) return;
    XWindowId window = waitForWindow(display_, "Tovik", 5);

    // She sends bob a red picture; it reaches him under the id the network gave it.
    const auto picture = (dataFolder() / "red.png").string();
    ASSERT_TRUE(kit::Image::filled({200, 150}, kit::Color::rgb255(230, 0, 0))->writeAtomically(picture));
    ASSERT_TRUE(ok(alice->send({{"op", "picture"}, {"user", "bob"}, {"file", picture}}))) << alice->log();
    ASSERT_FALSE(waitFor(*alice, "EVENT_IMAGE_MESSAGE").is_null()) << alice->log();
    ASSERT_FALSE(bob.wait("EVENT_IMAGE_MESSAGE").is_null()) << bob.log();

    // The menu button, then the menu's Recents row: her row of bob shows the picture.
    constexpr kit::Point recentsRow{70, 258};
    const auto menu = clickUntil(window, {25, 42}, [&](const kit::Image& shown) {
        const double factor = shown.pixelWidth() / kit::Screen::kDefaultWidth;
        const auto p = shown.pixelAt(int(recentsRow.x * factor), int(recentsRow.y * factor));
        return p.red < 80 && p.green < 80 && p.blue < 80;  // the menu's dark rows slid in
    });
    EXPECT_FALSE(saveScreenImage("window-recents-picture-menu", menu).empty());
    const auto before = clickUntil(window, recentsRow, [](const kit::Image& shown) { return redPixels(shown) > kThumbnailRed; });
    EXPECT_FALSE(saveScreenImage("window-recents-picture-before-restart", before).empty());
    ASSERT_TRUE(before && redPixels(*before) > kThumbnailRed) << alice->log();

    closeWindow(display_, window);
    EXPECT_TRUE(endsByItself(*alice)) << alice->log();

    // Started again, the program opens on Recents: the row still shows the picture,
    // not the crossed-out "no image".
    alice = aliceWithWindow();
    window = waitForWindow(display_, "Tovik", 30);
    ASSERT_NE(window, 0u) << alice->log();
    ASSERT_FALSE(waitFor(*alice, "EVENT_SIGN_IN_COMPLETED").is_null()) << "no sign-in by itself\n" << alice->log();
    const auto after = windowOnce(window, [&](const kit::Image& shown) {
        return redPixels(shown) > kThumbnailRed ||
               alice->log().find("[RVC] cellForRow - history item not available") != std::string::npos;
    });
    EXPECT_FALSE(saveScreenImage("window-recents-picture-after-restart", after).empty());
    EXPECT_TRUE(after && redPixels(*after) > kThumbnailRed) << alice->log();

    closeWindow(display_, window);
    EXPECT_TRUE(endsByItself(*alice)) << alice->log();
    EXPECT_TRUE(ok(bob.send({{"op", "quit"}})));
    EXPECT_EQ(bob.finish(), 0) << bob.log();
}

}  // namespace
}  // namespace tovik::test
