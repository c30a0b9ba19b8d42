/*
 * The tests cover yes-or-no questions about permissions, the visible screen and the message
 * history. For permissions they set a status, call the helper, and then play the user with
 * Permissions::answer, which is when a waiting callback runs. Some results are also checked
 * through captured log lines. The screen tests build real controller hierarchies, and the history
 * test swaps in a fake that records its calls.
 */
#include <gtest/gtest.h>

#include "foundation/SystemHelper.h"
#include "history/History.h"
#include "hub/Tovik.h"
#include "kit/log/Log.h"
#include "kit/permissions/Permissions.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "ui/talk/TalkViewController.h"

namespace tovik {
namespace {

using kit::Permissions;
using Kind = kit::Permissions::Kind;
using Status = kit::Permissions::Status;

TEST(SystemHelperChecksTest, CameraIsRefusedUntilTheUserAnswers) {
    Permissions::setStatus(Kind::Camera, Status::NotDetermined);
    std::optional<bool> answer;
    // While the status is undetermined the call returns false at once and the real answer arrives
    // later through the callback. The empty optional on the next line shows that it has not run
    // early.
    EXPECT_FALSE(SystemHelper::cameraAuthorized([&](bool granted) { answer = granted; }));
    EXPECT_FALSE(answer);
    // The result 1 shows that exactly one request was waiting.
    EXPECT_EQ(Permissions::answer(Kind::Camera, true), 1);
    EXPECT_EQ(answer, true);
    EXPECT_TRUE(SystemHelper::cameraAuthorized());

    Permissions::setStatus(Kind::Camera, Status::NotDetermined);
    EXPECT_FALSE(SystemHelper::cameraAuthorized([&](bool granted) { answer = granted; }));
    Permissions::answer(Kind::Camera, false);
    // The optional still held true from the first round, so reading false proves that the second
    // callback ran.
    EXPECT_EQ(answer, false);
    EXPECT_FALSE(SystemHelper::cameraAuthorized());
    // A restricted camera counts as authorized, unlike a restricted photo library in the next
    // test.
    Permissions::setStatus(Kind::Camera, Status::Restricted);
    EXPECT_TRUE(SystemHelper::cameraAuthorized());
}

TEST(SystemHelperChecksTest, PhotoLibraryByStatus) {
    struct Case {
        Status status;
        bool allowed;
        const char* line;
    };
    for (const Case& c : {Case{Status::Authorized, true, "photoLibraryAuthorized: authorized"},
                          Case{Status::NotDetermined, false, "photoLibraryAuthorized: not determined"},
                          Case{Status::Denied, false, "photoLibraryAuthorized: denied"},
                          Case{Status::Restricted, false, "photoLibraryAuthorized: restricted"}}) {
        Permissions::setStatus(Kind::PhotoLibrary, c.status);
        // A new capture for each case keeps the line logged by an earlier status from satisfying
        // this one.
        kit::log::Capture capture;
        EXPECT_EQ(SystemHelper::photoLibraryAuthorized(), c.allowed) << c.line;
        EXPECT_TRUE(capture.contains(c.line));
    }
    std::optional<bool> answer;
    Permissions::setStatus(Kind::PhotoLibrary, Status::NotDetermined);
    // The return value is of no interest here, as the undetermined case in the table covers it.
    // This part checks that the callback gets the answer.
    SystemHelper::photoLibraryAuthorized([&](bool granted) { answer = granted; });
    Permissions::answer(Kind::PhotoLibrary, true);
    EXPECT_EQ(answer, true);
}

TEST(SystemHelperChecksTest, MicrophoneAnswerIsStored) {
    Permissions::setStatus(Kind::Microphone, Status::NotDetermined);
    kit::log::Capture capture;
    SystemHelper::requestMicrophone();
    // Asking alone must not switch the microphone on; the stored flag changes when the answer
    // comes.
    EXPECT_FALSE(Tovik::isMicrophoneEnabled());
    Permissions::answer(Kind::Microphone, true);
    EXPECT_TRUE(Tovik::isMicrophoneEnabled());
    EXPECT_TRUE(capture.contains("Allow microphone use: 1"));
}

TEST(SystemHelperChecksTest, BackgroundRefresh) {
    kit::log::Capture capture;
    // No status has been set in this test yet, so this relies on the starting status being one
    // that allows refresh.
    EXPECT_TRUE(SystemHelper::backgroundRefreshAvailable());
    Permissions::setStatus(Kind::BackgroundRefresh, Status::Denied);
    EXPECT_FALSE(SystemHelper::backgroundRefreshAvailable());
    // The level is part of the check: a denial must be logged as an error.
    EXPECT_TRUE(capture.contains("[SH] The user explicitly disabled background behavior", kit::log::Error));
    Permissions::setStatus(Kind::BackgroundRefresh, Status::Restricted);
    EXPECT_FALSE(SystemHelper::backgroundRefreshAvailable());
}

TEST(SystemHelperChecksTest, TalkScreenVisibility) {
    auto stack = std::make_shared<kit::ui::NavigationController>();
    auto list = std::make_shared<kit::ui::ViewController>();
    auto talk = std::make_shared<TalkViewController>();
    stack->pushViewController(list);
    EXPECT_FALSE(SystemHelper::isTalkScreenVisible(list));
    stack->pushViewController(talk);
    // The question is put to the list, which is now covered. The helper therefore has to look at
    // the top of the stack the controller belongs to, not just at the controller it was given.
    EXPECT_TRUE(SystemHelper::isTalkScreenVisible(list));
    EXPECT_TRUE(SystemHelper::isTalkScreenVisible(stack));
    stack->pushViewController(std::make_shared<kit::ui::ViewController>());
    EXPECT_FALSE(SystemHelper::isTalkScreenVisible(stack));  // another screen pushed over it
    EXPECT_FALSE(SystemHelper::isTalkScreenVisible(nullptr));

    auto root = std::make_shared<kit::ui::NavigationController>();
    auto tabs = std::make_shared<kit::ui::TabBarController>();
    auto tabStack = std::make_shared<kit::ui::NavigationController>();
    tabStack->pushViewController(std::make_shared<TalkViewController>());
    tabs->setViewControllers({std::make_shared<kit::ui::ViewController>(), tabStack});
    root->pushViewController(tabs);
    // The talk screen sits in the second tab while the first is selected, so existing in the
    // hierarchy is not enough. Selecting index 1 makes the helper follow root, tabs, the selected
    // stack and its top screen.
    EXPECT_FALSE(SystemHelper::isTalkScreenVisible(root));
    tabs->setSelectedIndex(1);
    EXPECT_TRUE(SystemHelper::isTalkScreenVisible(root));
}

// Stands in for the open history: it notes the read flag of each call and returns a result the
// test can change. The item is ignored, which is why the test can pass null.
class FakeHistory : public History {
public:
    bool setMessageHistoryItemRead(const std::shared_ptr<HistoryItem>&, bool isRead) override {
        calls.push_back(isRead);
        return answer;
    }
    bool isLoading() const override { return false; }
    std::shared_ptr<HistorySnapshot> getMessages(const std::shared_ptr<Contact>&, int) override { return nullptr; }
    std::vector<bool> calls;
    bool answer = true;
};

TEST(SystemHelperChecksTest, MessageReadGoesToTheOpenHistory) {
    // This call must come before setHistory, as it checks the result when no history is open.
    EXPECT_FALSE(SystemHelper::setMessageRead(nullptr));
    auto history = std::make_shared<FakeHistory>();
    Tovik::getClient()->setHistory(history);
    EXPECT_TRUE(SystemHelper::setMessageRead(nullptr));
    history->answer = false;
    EXPECT_FALSE(SystemHelper::setMessageRead(nullptr));
    // Two entries, both true: the helper marks as read, passes the history's result through, and
    // does not try again after a failure.
    EXPECT_EQ(history->calls, (std::vector<bool>{true, true}));
}

}  // namespace
}  // namespace tovik
