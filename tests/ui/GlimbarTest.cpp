/*
 * Drives the status bar overlay through a simulated clock and checks what it shows, queues,
 * reports and draws. Posts go to the shared Glimbar instance, which displays them one step apart;
 * the tests advance the harness clock and compare the bar's state with what the Heard delegate
 * recorded. The bar is one object for the whole process, so loops over several cases bring it back
 * to rest before the next case. The status bar's style, visibility and orientation and the
 * application state are set through static calls and shape what a post does.
 */
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>

#include "harness/UiHarness.h"
#include "kit/ui/ApplicationState.h"
#include "kit/ui/Label.h"
#include "kit/ui/StatusBar.h"
#include "kit/ui/ViewController.h"
#include "ui/common/Glimbar.h"

namespace tovik {
namespace {

using nlohmann::json;

// What the overlay told its delegate.
class Heard : public GlimbarDelegate {
public:
    void statusBarOverlayPressed(const json& message) override { pressed.push_back(message); }
    void statusBarOverlayDidHide() override { ++hides; }
    void statusBarOverlayDidSwitchFromOldMessage(const std::optional<std::string>&, const std::string& text) override {
        shown.push_back(text);
    }
    // Records the texts of the dropped messages and, on request, posts again from inside the
    // callback. That reentrant post would block forever if the bar called its delegate while
    // holding a non-recursive lock that posting also takes.
    void statusBarOverlayDidClearMessageQueue(const std::vector<json>& removed) override {
        for (const auto& message : removed) cleared.push_back(message.value("MessageText", ""));
        if (postWhenCleared) Glimbar::sharedInstance().postMessage("posted from the delegate", 0.0, false);
    }
    std::vector<json> pressed;
    std::vector<std::string> shown;
    std::vector<std::string> cleared;
    int hides = 0;
    bool postWhenCleared = false;
};

class GlimbarTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::ui::StatusBar::setStyle(kit::ui::StatusBar::Style::LightContent);
        background->view()->backgroundColor = kit::Color::rgb255(230, 236, 242);
        ui.setRootViewController(background);
        bar.setDelegate(heard);
        ui.pump();
    }
    // A plain message that does not slide in and stays.
    void post(const std::string& text, double duration = 0) { bar.postMessage(text, duration, false); }
    // The clock moves on one display step at a time, as the chain schedules each
    // step from the one before.
    void steps(int count) {
        for (int i = 0; i < count; ++i) ui.advance(Glimbar::kStepSeconds);
    }

    // Members are built in the order declared and destroyed in reverse, so the harness exists
    // before the view controller is made and the bar is fetched, and outlasts both references.
    test::UiHarness ui;
    std::shared_ptr<kit::ui::ViewController> background = std::make_shared<kit::ui::ViewController>();
    Glimbar& bar = Glimbar::sharedInstance();
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
};

TEST_F(GlimbarTest, EightPostsWhileIdleDropTheSecondAndFollowEachOtherInSteps) {
    for (int i = 1; i <= 8; ++i) post("message " + std::to_string(i));
    EXPECT_EQ(bar.visibleText(), "message 1") << "the first is shown at once";
    // Message 1 went on show and left the queue, so seven posts compete for its places. Messages 3
    // to 8 fill it and message 2, the oldest one waiting, is dropped.
    EXPECT_EQ(bar.queuedMessages(), Glimbar::kMaxQueued);
    for (int i = 3; i <= 8; ++i) {
        // Stops 0.01 s short of the step to prove that the next text does not come early, then
        // completes the step. The two parts add up to one step, so the following round starts on
        // the boundary again.
        ui.advance(Glimbar::kStepSeconds - 0.01);
        EXPECT_NE(bar.visibleText(), "message " + std::to_string(i));
        ui.advance(0.01);
        EXPECT_EQ(bar.visibleText(), "message " + std::to_string(i));
    }
    EXPECT_TRUE(bar.active());
    ui.advance(Glimbar::kStepSeconds);
    EXPECT_FALSE(bar.active()) << "the chain ends a step after the last";
    EXPECT_EQ(heard->shown, (std::vector<std::string>{"message 1", "message 3", "message 4", "message 5", "message 6",
                                                      "message 7", "message 8"}));
    EXPECT_EQ(bar.messageHistory().front(), "message 1");
}

TEST_F(GlimbarTest, AnAnimatedMessageSlidesInBeforeTheNextStep) {
    bar.postMessage("sliding", 0.0, true);
    post("after it");
    // The message counts as the last one as soon as it is posted, before its slide has ended.
    EXPECT_EQ(bar.lastMessage().value("MessageText", ""), "sliding");
    ui.advance(Glimbar::kSlideSeconds);
    EXPECT_EQ(bar.visibleText(), "sliding");
    // The step is counted from the end of the slide, so the second message appears kSlideSeconds +
    // kStepSeconds after the first was posted.
    ui.advance(Glimbar::kStepSeconds - 0.01);
    EXPECT_EQ(bar.visibleText(), "sliding");
    ui.advance(0.01);
    EXPECT_EQ(bar.visibleText(), "after it");
}

TEST_F(GlimbarTest, TheTextOnShowIsNotShownTwiceButAgainAfterAHide) {
    post("same");
    post("same");
    post("other");
    // One step is enough to reach \"other\": the repeated text is discarded without using up a
    // step of its own.
    ui.advance(Glimbar::kStepSeconds);
    EXPECT_EQ(heard->shown, (std::vector<std::string>{"same", "other"})) << "the equal one dropped, the next at once";
    // Lets the chain run out before the clear, so the hide that follows is of a bar with nothing
    // left to show.
    ui.advance(Glimbar::kStepSeconds);
    bar.clear();
    ui.advance(Glimbar::kFadeSeconds);
    EXPECT_EQ(heard->hides, 1);
    EXPECT_EQ(bar.overlayWindow(), nullptr);
    // Equal to the last text shown before the hide. It appears all the same, because the
    // comparison is with the text on show and a hide leaves none.
    post("other");
    EXPECT_EQ(bar.visibleText(), "other");
    EXPECT_NE(bar.overlayWindow(), nullptr) << "a new window";
}

TEST_F(GlimbarTest, TheDetailPanelListsByItsModeAndAHideOrATurnParksItAboveTheScreen) {
    post("first");
    ui.advance(Glimbar::kStepSeconds);
    post("second");
    ui.advance(Glimbar::kStepSeconds);
    // A message enters the history when another replaces it, so \"second\", still on show, is not
    // listed yet.
    ASSERT_EQ(bar.messageHistory(), (std::vector<std::string>{"first"}));
    const auto panel = bar.detailView();
    ASSERT_NE(panel, nullptr);
    const auto text = std::dynamic_pointer_cast<kit::ui::Label>(panel->subviews().front());
    ASSERT_NE(text, nullptr);
    // Mode 0 lists the history and mode 1 the message on show, which is why two messages had to be
    // posted first.
    const struct {
        int mode;
        const char* lists;
    } modes[] = {{0, "first"}, {1, "second"}, {2, ""}};
    for (const auto& m : modes) {
        bar.setDetailViewMode(m.mode);
        EXPECT_EQ(text->text, m.lists) << "mode " << m.mode;
    }
    // A top edge of -145 with a height of 145 puts the bottom edge at 0, right at the top of the
    // screen. The 20 points on the left plus the width of 280 leave another 20 on a screen 320
    // wide.
    const kit::Rect parked = panel->frame();
    EXPECT_EQ(parked, kit::Rect(20, -145, 280, 145)) << "centred above the bar, out of sight";

    const kit::Rect opened{20, 20, 280, 145};
    // Placed by hand where an opened panel would be visible, so that the move back can be
    // observed.
    panel->setFrame(opened);
    bar.hide();
    ui.advance(0.4);
    EXPECT_EQ(panel->frame(), parked) << "moved back in 0.4 s";

    // Brings the overlay back after the hide, so the turn below meets a bar that is showing
    // something.
    post("third");
    panel->setFrame(opened);
    kit::ui::StatusBar::setOrientation(kit::ui::InterfaceOrientation::LandscapeRight);
    ui.pump();
    // No time is advanced here, unlike after hide(), so an animated return would still be under
    // way and fail.
    EXPECT_DOUBLE_EQ(panel->frame().y(), -145) << "at once as the bar turns";
    // The orientation is not part of the fixture, so the test puts it back itself.
    kit::ui::StatusBar::setOrientation(kit::ui::InterfaceOrientation::Portrait);
}

TEST_F(GlimbarTest, AutoHideOfAMessageAndTheLaterMessageThatStays) {
    const struct {
        const char* name;
        double secondDuration;
        // A secondDuration of -1 in the table below means that no second message is posted.
        bool showsAfter;
    } cases[] = {{"only a 3 s message", -1, false}, {"a message of duration 0 after it", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        post(std::string("three seconds ") + c.name, 3);
        if (c.secondDuration >= 0) post(std::string("stays ") + c.name, c.secondDuration);
        // The first step brings on the second message, if there is one, and the second step ends
        // the chain. The time added next covers the whole 3 s and the fade, so a hide left over
        // from the first message would have taken effect by then.
        steps(2);
        ui.advance(3 + Glimbar::kFadeSeconds);
        EXPECT_EQ(!bar.shownMessage().is_null(), c.showsAfter);
        // Both cases use the same bar: the fade removes the message and the extra step lets a
        // running chain end, so the next case starts idle.
        bar.clear();
        ui.advance(Glimbar::kFadeSeconds + Glimbar::kStepSeconds);
    }
}

TEST_F(GlimbarTest, AHiddenStatusBarEmptiesTheQueue) {
    kit::ui::StatusBar::setHidden(true);
    post("under the camera");
    post("and another");
    // Posts under a hidden status bar are discarded rather than kept for later, which is why
    // \"back\" is on show at once when the bar returns.
    EXPECT_EQ(bar.queuedMessages(), 0u);
    EXPECT_FALSE(bar.active());
    EXPECT_TRUE(bar.shownMessage().is_null());
    kit::ui::StatusBar::setHidden(false);
    post("back");
    EXPECT_EQ(bar.visibleText(), "back");
}

TEST_F(GlimbarTest, PostsWhileInactiveComeAfterwardsAtMostSix) {
    kit::ui::ApplicationState::setState(kit::ui::ApplicationState::State::Inactive);
    // Nothing goes on show while the application is inactive, so all eight compete for the six
    // places and the oldest two, 1 and 2, are lost. In the idle case the first one escapes by
    // being displayed.
    for (int i = 1; i <= 8; ++i) post("waiting " + std::to_string(i));
    ui.advance(1);
    EXPECT_TRUE(heard->shown.empty());
    kit::ui::ApplicationState::setState(kit::ui::ApplicationState::State::Active);
    // Becoming active starts the chain by itself, without a new post and without the clock moving.
    EXPECT_EQ(bar.visibleText(), "waiting 3");
    // Five steps bring on messages 4 to 8; the sixth ends the chain.
    steps(6);
    EXPECT_EQ(heard->shown, (std::vector<std::string>{"waiting 3", "waiting 4", "waiting 5", "waiting 6", "waiting 7",
                                                      "waiting 8"}));
}

TEST_F(GlimbarTest, TheRecordingIndicatorShowsUntilTheFadeOfAClearHasEnded) {
    bar.postFinishMessageWithStringData("You are talking to bob", true, std::string("microphone_w.png"), "", 5, 0);
    EXPECT_TRUE(bar.isRecordShowing());
    ui.advance(2);
    bar.clear();
    // Checks both sides of the boundary: 0.01 s before the fade ends the indicator must still be
    // reported, and at its end no longer.
    ui.advance(Glimbar::kFadeSeconds - 0.01);
    EXPECT_TRUE(bar.isRecordShowing()) << "during the fade";
    ui.advance(0.01);
    EXPECT_FALSE(bar.isRecordShowing());
}

TEST_F(GlimbarTest, ATapHandsTheWholeMessageToTheDelegate) {
    bar.postMessageDictionary({{"MessageText", "bob sent a picture"},
                               {"MessageType", 3},
                               {"MessageFunction", 4},
                               {"MessageContactName", "bob"},
                               {"MessageContactType", 1},
                               {"MessageDuration", 3},
                               {"MessageImageName", "nav_image.png"},
                               {"MessageString", "g1"}});
    ui.pump();
    ui.tapAt({100, 10});
    // Fatal, because front() on an empty list is undefined.
    ASSERT_EQ(heard->pressed.size(), 1u);
    const json& message = heard->pressed.front();
    EXPECT_EQ(message["MessageText"], "bob sent a picture");
    EXPECT_EQ(message["MessageContactName"], "bob");
    EXPECT_EQ(message["MessageString"], "g1");
    EXPECT_EQ(message["MessageAnimation"], false) << "missing flags read as false";
    EXPECT_EQ(message["MessageImmediate"], false);
    // Eight keys were posted, and the bar added the two flags MessageAnimation and
    // MessageImmediate: 8 + 2 = 10.
    EXPECT_EQ(message.size(), 10u) << message.dump();
}

TEST_F(GlimbarTest, TheFunctionFormKeepsItsStringDataUnderTheContactName) {
    bar.postFinishMessageWithStringData("ann wants to talk", true, std::nullopt, "ann", 2, 10);
    // The posted message can be read back at once, so no time has to pass before these checks.
    EXPECT_EQ(bar.lastMessage()["MessageContactName"], "ann");
    EXPECT_EQ(bar.lastMessage()["MessageType"], StatusBarMessageNotice);
    EXPECT_EQ(bar.lastMessage()["MessageImageName"], "") << "the icon falls back to the application's";
}

TEST_F(GlimbarTest, AnImmediatePostDropsTheWaitingOnesAndTellsTheDelegateOutsideTheLock) {
    heard->postWhenCleared = true;
    post("head");
    post("waiting 1");
    post("waiting 2");
    // "head" has left the queue as it came on show: "waiting 1" is the head now.
    bar.postImmediateMessage("now", 0.0, false);
    // The queue held \"waiting 1\" and \"waiting 2\". The head is kept and what stands behind it
    // is dropped, so one text is reported.
    EXPECT_EQ(heard->cleared, std::vector<std::string>{"waiting 2"});
    steps(3);
    // The delegate's own post comes before \"now\", so the delegate was told before the immediate
    // message joined the queue. Three steps show the three messages after \"head\".
    EXPECT_EQ(heard->shown, (std::vector<std::string>{"head", "waiting 1", "posted from the delegate", "now"}));
}

TEST_F(GlimbarTest, APostFromAThreadHoldingALockTheMainThreadWaitsForCompletes) {
    std::mutex held;
    std::promise<void> locked;
    std::thread worker([&] {
        // Held during all three posts. Were a post to wait for the main thread, which itself waits
        // for this mutex below, neither could go on and the test would hang instead of failing.
        std::lock_guard lock(held);
        locked.set_value();
        for (int i = 1; i <= 3; ++i) post("from the worker " + std::to_string(i));
    });
    // Waits until the worker owns the mutex; otherwise the main thread could take it first and the
    // situation would not arise.
    locked.get_future().wait();
    { std::lock_guard mainWaits(held); }
    // After the join all three posts have been made, so the pump finds them together. It brings on
    // the first, and the two steps bring on the others.
    worker.join();
    ui.pump();
    steps(2);
    EXPECT_EQ(heard->shown, (std::vector<std::string>{"from the worker 1", "from the worker 2", "from the worker 3"}))
        << "one thread's posts keep their order";
}

TEST_F(GlimbarTest, TheDarkAndTheLightLooks) {
    // The style decides the text colour: white on the dark look, black on the light one. In the
    // dark look the background follows the function, as 4, 0 and 5 give three different colours;
    // the light case, with function 6, has a clear one.
    const struct {
        const char* name;
        kit::ui::StatusBar::Style style;
        int function;
        std::optional<kit::Color> background;
        kit::Color text;
    } cases[] = {
        {"overlay-dark", kit::ui::StatusBar::Style::LightContent, 4, kit::Color::rgb255(128, 90, 205),
         kit::Color::whiteColor()},
        {"overlay-light", kit::ui::StatusBar::Style::Default, 6, kit::Color::clearColor(), kit::Color::blackColor()},
        {"overlay-dark-plain", kit::ui::StatusBar::Style::LightContent, 0, kit::Color::rgb255(0, 105, 230),
         kit::Color::whiteColor()},
        {"overlay-dark-recording", kit::ui::StatusBar::Style::LightContent, 5, kit::Color::rgb255(220, 30, 30),
         kit::Color::whiteColor()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::ui::StatusBar::setStyle(c.style);
        // The case name in the text keeps each message different from the one before, which would
        // otherwise be dropped as a repeat, and lets findByText pick out the right label.
        bar.postMessageDictionary({{"MessageText", std::string("bob sent a picture, ") + c.name},
                                   {"MessageType", 3},
                                   {"MessageFunction", c.function},
                                   {"MessageImageName", "nav_image.png"}});
        // The colours are read after the time of a fade has passed, so a look still changing is
        // not measured.
        ui.advance(Glimbar::kFadeSeconds);
        const auto label = ui.findByText(std::string("bob sent a picture, ") + c.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(std::static_pointer_cast<kit::ui::Label>(label)->textColor, c.text);
        EXPECT_EQ(label->superview()->backgroundColor, c.background);
        EXPECT_FALSE(bar.activityIndicator()->isAnimating());
        ui.saveScreen(c.name);
        // Lets the chain end, so that the next case's message goes on show at once instead of
        // waiting in the queue.
        ui.advance(Glimbar::kStepSeconds);
    }
}

}  // namespace
}  // namespace tovik
