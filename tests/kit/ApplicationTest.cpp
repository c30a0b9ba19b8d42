// The application stand-in: which delegate callbacks each transition makes, in
// order, and the background run time kept in step.
#include "kit/app/Application.h"

#include "kit/background/BackgroundTasks.h"
#include "kit/ui/ApplicationState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovik::kit {
namespace {

// Keeps every callback as a line of text in one list, so a single comparison checks order,
// arguments and count together. The two background callbacks also read
// BackgroundTasks::inBackground() at the moment they are called and write a different text when
// the flag lags behind, so a wrong order of steps fails the same comparison.
class Calls : public ApplicationDelegate {
public:
    bool didFinishLaunchingWithOptions(const nlohmann::json& options) override {
        // dump() without an indent writes compact JSON, so an empty options object is recorded as
        // "launch {}".
        calls.push_back("launch " + options.dump());
        return true;
    }
    void applicationWillResignActive() override { calls.push_back("resign"); }
    void applicationDidEnterBackground() override {
        calls.push_back(BackgroundTasks::inBackground() ? "background" : "background too early");
    }
    void applicationWillEnterForeground() override {
        calls.push_back(BackgroundTasks::inBackground() ? "foreground too late" : "foreground");
    }
    void applicationDidBecomeActive() override { calls.push_back("active"); }
    void applicationWillTerminate() override { calls.push_back("terminate"); }
    bool openURL(const std::string& url, const std::string& source) override {
        calls.push_back("url " + url + " from " + source);
        return true;
    }
    // Public because the tests' own expiry and termination handlers append to it too, which places
    // them in the same sequence as the delegate's callbacks.
    std::vector<std::string> calls;
};

using State = ui::ApplicationState::State;

TEST(ApplicationTest, EachTransitionTellsTheDelegateItsStepsInOrder) {
    const auto delegate = std::make_shared<Calls>();
    // The last argument false launches in the foreground. The expected list goes straight from
    // "launch" to "resign": launching itself reports no "active".
    Application::launch(delegate, {{"remoteNotification", {{"type", "a"}}}}, false);
    EXPECT_TRUE(Application::launched());
    Application::enterBackground();
    EXPECT_EQ(ui::ApplicationState::state(), State::Background);
    // Already in the background, so this repeat must add nothing: the expected list holds one
    // "resign", "background" pair before "foreground".
    Application::enterBackground();
    Application::enterForeground();
    Application::resignActive();
    Application::becomeActive();
    bool ended = false;
    // Captures a local by reference, which works because terminate() runs the handler before it
    // returns; the check follows directly.
    Application::setTerminationHandler([&] { ended = true; });
    Application::terminate();
    EXPECT_TRUE(ended);
    const std::vector<std::string> expected = {R"(launch {"remoteNotification":{"type":"a"}})",
                                               "resign",
                                               "background",
                                               "foreground",
                                               "active",
                                               "resign",
                                               "active",
                                               "terminate"};
    EXPECT_EQ(delegate->calls, expected);
}

TEST(ApplicationTest, ALaunchInTheBackgroundStartsThereWithoutABackgroundEntry) {
    const auto delegate = std::make_shared<Calls>();
    Application::launch(delegate, nlohmann::json::object(), true);
    // The state and the flag are both set by the launch alone, though the delegate hears neither
    // "resign" nor "background".
    EXPECT_EQ(ui::ApplicationState::state(), State::Background);
    EXPECT_TRUE(BackgroundTasks::inBackground());
    Application::becomeActive();  // not from the background
    Application::enterForeground();
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"launch {}", "foreground", "active"}));
}

// A task still open when the application ends gets its expiry after the delegate
// has heard of the end (a task waiting for a sign-in, in the foreground, has no other
// end), and before the termination handler stops the process's loop.
TEST(ApplicationTest, TheTasksStillOpenExpireAsTheApplicationEnds) {
    const auto delegate = std::make_shared<Calls>();
    Application::launch(delegate, nlohmann::json::object(), false);
    // The expiry writes to the delegate's list, so its place between "terminate" and "ended" can
    // be compared.
    const auto task = BackgroundTasks::begin("waiting", [&] { delegate->calls.push_back("expired"); });
    ASSERT_NE(task, BackgroundTasks::kInvalidTask);
    Application::setTerminationHandler([&] { delegate->calls.push_back("ended"); });
    Application::terminate();
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"launch {}", "terminate", "expired", "ended"}));
    BackgroundTasks::end(task);
}

TEST(ApplicationTest, ALinkFromAnotherApplicationReachesTheDelegateWhenThereIsOne) {
    // Holds only while no delegate is left over from an earlier test, so it has to come before
    // setDelegate().
    EXPECT_FALSE(Application::openURL("tovik://", "com.example")) << "no delegate yet";
    const auto delegate = std::make_shared<Calls>();
    Application::setDelegate(delegate);
    EXPECT_TRUE(Application::openURL("tovik://", "com.example"));
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"url tovik:// from com.example"});
}

}  // namespace
}  // namespace tovik::kit
