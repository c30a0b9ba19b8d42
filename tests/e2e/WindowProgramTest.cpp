// tovik --window as a person starts it: on an X server of the test's own, a window
// showing the client's root screen while the control answers beside it; closing
// the window ends the program. Without a display it says so and ends.
#include "drivers/ControlledProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "app/TovikAppDelegate.h"
#include "harness/ImageComparison.h"
#include "harness/ProgramWindow.h"
#include "harness/XvfbServer.h"
#include "hub/Tovik.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/StatusBar.h"
#include "kit/ui/Window.h"
#include "kit/ui/render/Renderer.h"
#include "support/LeakCheck.h"

// Last: Xlib's macros (None, Always) would clash with the names of the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tovik::test {
namespace {

using Clock = std::chrono::steady_clock;

// The program's sanitizer options without its leak check at exit, which a process
// that opened a window skips (skipLeakCheckAtExit says why).
std::string withoutLeakCheck() {
    const char* given = std::getenv("ASAN_OPTIONS");
    return (given && *given ? std::string(given) + ":" : std::string()) + "detect_leaks=0";
}

// A window may go between two requests about it: that answers no, it ends nothing.
int ignoreError(Display*, XErrorEvent*) { return 0; }

TEST(WindowProgramTest, WithoutADisplayItSaysSoAndEnds) {
    ControlledProgram tovik(clientProgram(), {"--window"},
                            {{"TOVIK_HOME", (dataFolder() / "client").string()}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
                            dataFolder() / "client.log");
    EXPECT_EQ(tovik.finish(), 1) << tovik.log();
    EXPECT_NE(tovik.log().find("--window needs a display"), std::string::npos) << tovik.log();
}

TEST(WindowProgramTest, TheWindowShowsTheRootScreenBesideTheControlUntilItCloses) {
    skipLeakCheckAtExit();
    XvfbServer server;
    ASSERT_TRUE(server.start()) << "Xvfb did not start";
    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);
    XSetErrorHandler(ignoreError);
    ControlledProgram tovik(clientProgram(), {"--window", "--control"},
                            {{"TOVIK_HOME", (dataFolder() / "client").string()}, {"ASAN_OPTIONS", withoutLeakCheck()}},
                            dataFolder() / "client.log");
    ASSERT_NE(waitForWindow(display, "Tovik", 15), 0u) << tovik.log();
    EXPECT_TRUE(tovik.send({{"op", "state"}}).value("ok", false)) << tovik.log();

    // The same root drawn here: with no account yet the launch ends on the welcome
    // screen, under light status-bar text.
    auto& app = TovikAppDelegate::sharedInstance();
    app.window()->backgroundColor = kit::Color::whiteColor();
    kit::ui::StatusBar::setStyle(kit::ui::StatusBar::Style::LightContent);
    app.showWelcomeScreen();
    app.window()->makeKeyAndVisible();
    app.window()->layoutIfNeeded();
    // SDL may make its window anew for the way it draws, and the first frame may
    // still be on its way to the server: looked for again until they agree.
    ::Window shown = 0;
    std::shared_ptr<kit::Image> expected;
    ImageDifference difference;
    const auto end = Clock::now() + std::chrono::seconds(5);
    do {
        XSync(display, False);
        shown = waitForWindow(display, "Tovik", 1);
        XWindowAttributes attributes;
        if (!shown || !XGetWindowAttributes(display, shown, &attributes)) continue;
        expected = kit::ui::Renderer::renderScreen(attributes.width / kit::Screen::bounds().width());
        if (auto onServer = grabWindow(display, shown)) difference = compareImages(*onServer, *expected);
    } while (!difference.alike({}) && Clock::now() < end);
    ASSERT_NE(shown, 0u) << tovik.log();
    EXPECT_TRUE(difference.alike({})) << difference.describe();

    // Closed as a window manager closes it: the program ends on its own, its
    // control's output with it.
    closeWindow(display, shown);
    const auto closedAt = Clock::now();
    EXPECT_TRUE(tovik.readLine(10).is_null());
    EXPECT_LT(Clock::now() - closedAt, std::chrono::seconds(10));
    EXPECT_EQ(tovik.finish(), 0) << tovik.log();
    XCloseDisplay(display);
}

}  // namespace
}  // namespace tovik::test
