/*
 * Checks which notices the kit posts for a change, with what payloads and in what order, and also
 * how windows stack and how screen reader notices are kept. The kit's state is reached through
 * static calls, so each test first builds a ViewHarness and then drives the kit directly or
 * through that harness. In the first test a Listener turns each delivered notice into a line of
 * text, and the lines heard during one change are compared with the expected list as a whole, so a
 * missing, extra or misplaced notice fails.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "harness/ViewHarness.h"
#include "kit/accessibility/ScreenReader.h"
#include "kit/ui/ApplicationState.h"
#include "kit/ui/DeviceOrientation.h"
#include "kit/ui/NotificationCenter.h"
#include "kit/ui/StatusBar.h"
#include "kit/ui/VolumeButtons.h"
#include "kit/ui/Window.h"

namespace tovik::kit::ui {
namespace {

// Every notice of the names, as "name" or "name payload" where the payload is a
// frame, an orientation or an int.
class Listener {
public:
    // The callbacks capture this and append to heard, so a listener has to stay at one address
    // while registered. One list serves all the names, which is what keeps the order of delivery
    // across different notices.
    explicit Listener(std::vector<std::string> names) {
        for (const auto& name : names) {
            ids_.push_back(NotificationCenter::defaultCenter().addObserver(name, [this](const Notification& n) {
                std::string line = n.name;
                // The pointer form of any_cast gives null for another type instead of throwing, so
                // a notice without a matching payload stays its bare name. The coordinates are cut
                // to whole numbers.
                if (auto frame = std::any_cast<Rect>(&n.payload))
                    line += " " + std::to_string(int(frame->x())) + "," + std::to_string(int(frame->y())) + "," +
                            std::to_string(int(frame->width())) + "," + std::to_string(int(frame->height()));
                // The status bar is asked during delivery: "3 now 3" means that the new
                // orientation can already be read when the notice arrives.
                if (auto turn = std::any_cast<InterfaceOrientation>(&n.payload))
                    line += " " + std::to_string(int(*turn)) + " now " + std::to_string(int(StatusBar::orientation()));
                if (auto value = std::any_cast<int>(&n.payload)) line += " " + std::to_string(*value);
                heard.push_back(line);
            }));
        }
    }
    ~Listener() {
        // This runs before the members are destroyed, so a later post cannot reach a callback
        // whose listener is gone.
        for (auto id : ids_) NotificationCenter::defaultCenter().removeObserver(id);
    }
    std::vector<std::string> heard;

private:
    std::vector<NotificationCenter::ObserverId> ids_;
};

TEST(NotificationDeliveryTest, EachChangePostsItsNoticesInOrder) {
    test::ViewHarness ui({{320, 480}, 2, false, {}});
    using State = ApplicationState::State;
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> expected;
    };
    const std::string willFrame = StatusBar::kWillChangeFrameNotification;
    const std::string didFrame = StatusBar::kDidChangeFrameNotification;
    const std::string turned = StatusBar::kDidChangeOrientationNotification;
    // The cases share one harness and run in this order, each starting from the state the earlier
    // ones left, so moving one changes what others should hear. "The same again" expects nothing
    // because the case before it already turned the bar. With the bar 20 points thick on a 320 x
    // 480 screen, landscape right puts it at x = 320 - 20 = 300 and upside down at y = 480 - 20 =
    // 460.
    const Case cases[] = {
        {"landscape right", [] { StatusBar::setOrientation(InterfaceOrientation::LandscapeRight); },
         {willFrame + " 300,0,20,480", turned + " 3 now 3", didFrame + " 300,0,20,480"}},
        {"the same again", [] { StatusBar::setOrientation(InterfaceOrientation::LandscapeRight); }, {}},
        {"upside down", [] { StatusBar::setOrientation(InterfaceOrientation::PortraitUpsideDown); },
         {willFrame + " 0,460,320,20", turned + " 2 now 2", didFrame + " 0,460,320,20"}},
        {"hidden", [] { StatusBar::setHidden(true); }, {willFrame + " 0,0,0,0", didFrame + " 0,0,0,0"}},
        {"shown portrait", [] {
             // Showing the bar brings it back where the upside-down orientation still puts it, at
             // y 460; the turn then moves it to y 0. Hence two pairs of frame notices, with the
             // orientation notice inside the second pair.
             StatusBar::setHidden(false);
             StatusBar::setOrientation(InterfaceOrientation::Portrait);
         },
         {willFrame + " 0,460,320,20", didFrame + " 0,460,320,20", willFrame + " 0,0,320,20", turned + " 1 now 1",
          didFrame + " 0,0,320,20"}},
        {"background", [&ui] { ui.enterBackground(); },
         {ApplicationState::kWillResignActiveNotification, ApplicationState::kDidEnterBackgroundNotification}},
        {"foreground", [&ui] { ui.enterForeground(); },
         {ApplicationState::kWillEnterForegroundNotification, ApplicationState::kDidBecomeActiveNotification}},
        {"inactive and back", [] {
             ApplicationState::setState(State::Inactive);
             ApplicationState::setState(State::Active);
         },
         {ApplicationState::kWillResignActiveNotification, ApplicationState::kDidBecomeActiveNotification}},
        {"device turned", [] {
             DeviceOrientation::setOrientation(5);
             DeviceOrientation::setOrientation(7);  // no such orientation
         },
         {std::string(DeviceOrientation::kDidChangeNotification) + " 5"}},
        {"volume-up not taken over", [&ui] { ui.volumeUp(); }, {}},
        {"volume-up taken over", [&ui] {
             // Until this call the same key press posts nothing, as the case above checks. The
             // setting is not undone here, so it still holds in the cases that follow.
             VolumeButtons::setIntercepting(true);
             ui.volumeUp();
         },
         {VolumeButtons::kUpPressedNotification}},
        {"volume-down", [] {
             VolumeButtons::press(VolumeButtons::Key::Down);
             VolumeButtons::release(VolumeButtons::Key::Down);
         },
         {VolumeButtons::kDownPressedNotification, VolumeButtons::kDownReleasedNotification}},
        {"a window becomes key", [] {
             auto overlay = std::make_shared<Window>();
             overlay->windowLevel = Window::kLevelStatusBar + 1;
             overlay->makeKeyAndVisible();
             // The window is key already, so the repeated call must not post a second notice.
             overlay->makeKeyAndVisible();
         },
         {Window::kDidBecomeKeyNotification}},
    };
    for (const Case& c : cases) {
        // A new listener for each case starts with an empty list, and it is registered after the
        // harness is built, so notices from the setup are not heard.
        Listener listener({willFrame, didFrame, turned, ApplicationState::kWillResignActiveNotification,
                           ApplicationState::kDidEnterBackgroundNotification,
                           ApplicationState::kWillEnterForegroundNotification,
                           ApplicationState::kDidBecomeActiveNotification, DeviceOrientation::kDidChangeNotification,
                           VolumeButtons::kUpPressedNotification, VolumeButtons::kDownPressedNotification,
                           VolumeButtons::kDownReleasedNotification, Window::kDidBecomeKeyNotification});
        c.change();
        EXPECT_EQ(listener.heard, c.expected) << c.what;
    }
    // The last two checks confirm that the cases bring the application and the status bar back to
    // active, shown and portrait.
    EXPECT_EQ(ApplicationState::state(), State::Active);
    EXPECT_EQ(StatusBar::frame(), (Rect{0, 0, 320, 20}));
}

TEST(NotificationDeliveryTest, AWindowAboveTheStatusBarLiesOverTheApplication) {
    test::ViewHarness ui;
    auto overlay = std::make_shared<Window>();
    // The height is read from the status bar once the harness exists, so the overlay covers just
    // the bar's strip.
    overlay->setFrame({0, 0, 320, StatusBar::frame().height()});
    overlay->windowLevel = Window::kLevelStatusBar + 1;
    overlay->makeKeyAndVisible();
    auto alert = std::make_shared<Window>();
    alert->windowLevel = Window::kLevelAlert;
    alert->makeKeyAndVisible();
    // The shared pointers compare by identity, so these very windows must be listed, from the
    // harness's own at the bottom to the alert on top.
    EXPECT_EQ(Window::windows(), (std::vector<std::shared_ptr<Window>>{ui.window(), overlay, alert}));
}

TEST(ScreenReaderTest, NoticesAreKeptInOrderAndTheOldestGoFirst) {
    test::ViewHarness ui({{320, 568}, 2, true, {}});
    EXPECT_TRUE(ScreenReader::isRunning());
    ScreenReader::post(ScreenReader::Notice::ScreenChanged);
    ScreenReader::post(ScreenReader::Notice::Announcement, "Alice");
    ScreenReader::post(ScreenReader::Notice::PageScrolled, "page 2 of 3");
    EXPECT_EQ(ScreenReader::posted(), (std::vector<ScreenReader::Posted>{
                                          {ScreenReader::Notice::ScreenChanged, ""},
                                          {ScreenReader::Notice::Announcement, "Alice"},
                                          {ScreenReader::Notice::PageScrolled, "page 2 of 3"}}));
    // Of the three notices posted, the harness reports just the text of the announcement.
    EXPECT_EQ(ui.announcements(), (std::vector<std::string>{"Alice"}));
    // With the three notices above, this makes kKeptNotices + 3 posts. The three oldest have to
    // go, which leaves "0", the first text of this loop, at the front.
    for (size_t i = 0; i < ScreenReader::kKeptNotices; ++i)
        ScreenReader::post(ScreenReader::Notice::Announcement, std::to_string(i));
    auto kept = ScreenReader::posted();
    // An ASSERT stops the test here on a wrong size, before front() is used.
    ASSERT_EQ(kept.size(), ScreenReader::kKeptNotices);
    EXPECT_EQ(kept.front().text, "0");
    ScreenReader::clearPosted();
    EXPECT_TRUE(ui.announcements().empty());
}

}  // namespace
}  // namespace tovik::kit::ui
