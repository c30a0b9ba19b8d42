#pragma once

// tovik --window as a person uses it, on an X server of the test's own beside the
// testnet program: alice's program with its window, closed as a person closes it and
// started again on her data folder, the mouse given through the X server.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "drivers/ControlledProgram.h"
#include "harness/ProgramWindow.h"
#include "harness/XvfbServer.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/Screen.h"
#include "support/Eventually.h"
#include "support/LeakCheck.h"

// Last: Xlib's macros (None, Always) would clash with the names of the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace tovik::test {

class WindowRestartFixture : public ::testing::Test {
protected:
    void SetUp() override {
        skipLeakCheckAtExit();
        ASSERT_TRUE(server_.start()) << "Xvfb did not start";
        display_ = XOpenDisplay(server_.display().c_str());
        ASSERT_NE(display_, nullptr);
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        ASSERT_EQ(testnet_.ready().value("event", ""), "ready") << testnet_.log();
    }
    void TearDown() override {
        if (display_) XCloseDisplay(display_);
    }

    // alice's program with its window and the further arguments, on her data folder;
    // the window-owning process skips its leak check at exit, as this one does.
    std::unique_ptr<ControlledProgram> aliceWithWindow(const std::vector<std::string>& more = {}) {
        const char* given = std::getenv("ASAN_OPTIONS");
        const std::string sanitizer = (given && *given ? std::string(given) + ":" : std::string()) + "detect_leaks=0";
        std::vector<std::string> arguments{"--window", "--control"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return std::make_unique<ControlledProgram>(
            clientProgram(), arguments,
            ControlledProgram::Environment{{"TOVIK_HOME", (dataFolder() / "alice").string()},
                                           {"TOVIK_RESOURCES", testnet_.resources()},
                                           {"ASAN_OPTIONS", sanitizer}},
            dataFolder() / "alice.log");
    }
    // alice's window shows; she registers and signs in.
    void registeredAndSignedIn(ControlledProgram& alice) {
        ASSERT_NE(waitForWindow(display_, "Tovik", 30), 0u) << alice.log();
        ASSERT_TRUE(ok(alice.send({{"op", "register"}, {"username", "alice"}, {"password", "pw-alice"}})));
        ASSERT_FALSE(waitFor(alice, "EVENT_ACCOUNT_CREATED").is_null()) << alice.log();
        ASSERT_TRUE(ok(alice.send({{"op", "signin"}, {"username", "alice"}, {"password", "pw-alice"}})));
        ASSERT_FALSE(waitFor(alice, "EVENT_SIGN_IN_COMPLETED").is_null()) << alice.log();
    }
    static nlohmann::json waitFor(ControlledProgram& program, const std::string& event) {
        const auto reply = program.send({{"op", "wait"}, {"event", event}, {"timeout", 30}}, 35);
        return ok(reply) ? reply["event"] : nlohmann::json();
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
    // The pointer moved to a point of the window, in the screens' points.
    void moveTo(XWindowId window, kit::Point at) {
        XWindowAttributes attributes;
        ASSERT_TRUE(XGetWindowAttributes(display_, window, &attributes));
        const double factor = attributes.width / kit::Screen::kDefaultWidth;
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), int(at.x * factor), int(at.y * factor),
                              &x, &y, &child);
        XTestFakeMotionEvent(display_, -1, x, y, 0);
        XFlush(display_);
    }
    // A click of the mouse at a point of the window, in the screens' points.
    void clickAt(XWindowId window, kit::Point at) {
        moveTo(window, at);
        XTestFakeButtonEvent(display_, 1, True, 0);
        XTestFakeButtonEvent(display_, 1, False, 0);
        XFlush(display_);
    }
    // A drag with the mouse from one point of the window to another, a step every
    // frame, held still at its end before the release, so that the list follows it
    // and does not fly on.
    void dragAt(XWindowId window, kit::Point from, kit::Point to, int steps = 12) {
        moveTo(window, from);
        XTestFakeButtonEvent(display_, 1, True, 0);
        XFlush(display_);
        for (int step = 1; step <= steps; ++step) {
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            const double part = double(step) / steps;
            moveTo(window, {from.x + (to.x - from.x) * part, from.y + (to.y - from.y) * part});
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        XTestFakeButtonEvent(display_, 1, False, 0);
        XFlush(display_);
    }
    using Look = std::function<bool(const kit::Image&)>;
    // The window's pixels once the look holds for them, within the bound; the last
    // ones grabbed when it never does.
    std::shared_ptr<kit::Image> windowOnce(XWindowId window, const Look& holds, double seconds = 15) {
        std::shared_ptr<kit::Image> shown;
        eventually(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                shown = grabWindow(display_, window);
                return shown && holds(*shown);
            },
            seconds);
        return shown;
    }
    // Clicks at the point until the window shows what the click brings: a click the
    // window took before it had the pointer is given again.
    std::shared_ptr<kit::Image> clickUntil(XWindowId window, kit::Point at, const Look& brought) {
        std::shared_ptr<kit::Image> shown;
        for (int i = 0; i < 5; ++i) {
            clickAt(window, at);
            shown = windowOnce(window, brought, 3);
            if (shown && brought(*shown)) return shown;
        }
        return shown;
    }

    XvfbServer server_;
    Display* display_ = nullptr;
    TestnetProgram testnet_;
};

}  // namespace tovik::test
