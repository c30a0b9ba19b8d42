// The audio row's volume slider and route chooser over the scripted audio session.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "harness/ViewHarness.h"
#include "kit/audio/AudioSession.h"
#include "kit/ui/NotificationCenter.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/VolumeView.h"
#include "kit/ui/Window.h"

namespace tovik::kit::ui {
namespace {

using audio::AudioPort;
using audio::AudioRoute;
using audio::AudioSession;
using audio::SessionNotification;
namespace port = audio::port;

const AudioPort kMic{port::kBuiltInMicrophone, "Microphone"};
const AudioPort kReceiver{port::kBuiltInReceiver, "Receiver"};
const AudioPort kHandsFree{port::kBluetoothHFP, "Car Kit"};

// Puts the shared audio session into a known state before each test and collects what it and the
// notification center report. Both outlive the fixture, so the observers, which capture it, have
// to be removed in TearDown.
class VolumeViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& session = AudioSession::shared();
        // The route and inputs are set before the observer is added, and the recorded calls are
        // cleared, so each test sees only what it causes itself.
        session.setRoute({{kMic}, {kReceiver}});
        session.setAvailableInputs({kMic, kHandsFree});
        session.clearCalls();
        observer_ = session.addObserver([this](const SessionNotification& notice) { notices.push_back(notice); });
        keyChanges_ = NotificationCenter::defaultCenter().addObserver(
            Window::kDidBecomeKeyNotification, [this](const Notification& notice) {
                // The pointer form of any_cast gives null for a payload of another type, where the
                // reference form would throw.
                if (const auto window = std::any_cast<std::shared_ptr<Window>>(&notice.payload))
                    keyWindows.push_back(*window);
            });
        // On a screen's background, as every screen shows: the bare window is black.
        screen->view()->backgroundColor = Color::whiteColor();
        volume->setFrame({10, 100, 300, 44});
        screen->view()->addSubview(volume);
        ui.setRootViewController(screen);
        ui.window()->makeKeyAndVisible();
        // Making the harness's window key has just posted a notice of its own; dropping it lets
        // the tests count from zero.
        keyWindows.clear();
    }
    void TearDown() override {
        AudioSession::shared().removeObserver(observer_);
        NotificationCenter::defaultCenter().removeObserver(keyChanges_);
    }
    // Lists the choices from top to bottom as a screen reader names them. Call it only while the
    // chooser shows, because chooser() is null otherwise.
    std::vector<std::string> offered() const {
        std::vector<std::string> names;
        for (const auto& button : chooser()->routeButtons()) names.push_back(button->accessibilityLabel);
        return names;
    }
    // Looks through the direct subviews of the chooser's window, and gives null both when there is
    // no window and when it holds no list.
    std::shared_ptr<RouteChooserView> chooser() const {
        const auto window = volume->routeChooserWindow();
        if (!window) return nullptr;
        for (const auto& view : window->subviews())
            if (auto list = std::dynamic_pointer_cast<RouteChooserView>(view)) return list;
        return nullptr;
    }

    // Declared first and so destroyed last, after the screen and the volume view that were shown
    // in it.
    test::ViewHarness ui;
    std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
    std::shared_ptr<VolumeView> volume = VolumeView::create();
    std::vector<SessionNotification> notices;
    std::vector<std::shared_ptr<Window>> keyWindows;

private:
    int observer_ = 0;
    NotificationCenter::ObserverId keyChanges_ = 0;
};

TEST_F(VolumeViewTest, TheSliderSetsTheOutputVolume) {
    ui.pump();
    // y = 122 is the middle of the 44-point view placed at 100. The drag runs from 20 to 240
    // points into its 300-point width.
    ui.drag({volume->frame().x() + 20, 122}, {volume->frame().x() + 240, 122});
    EXPECT_GT(AudioSession::shared().outputVolume(), 0.8f);
    // The slider holds a wider number than the session, so it is narrowed to float before the two
    // are compared.
    EXPECT_FLOAT_EQ(AudioSession::shared().outputVolume(), static_cast<float>(volume->volumeSlider()->value()));
    ui.saveScreen("volume-view");
}

TEST_F(VolumeViewTest, TheRouteButtonOpensTheChooserAsTheKeyWindow) {
    ASSERT_TRUE(ui.tap(volume->routeButton())) << ui.tree();
    ASSERT_TRUE(volume->routeChooserShown());
    EXPECT_TRUE(volume->routeChooserWindow()->isKeyWindow());
    EXPECT_TRUE(VolumeView::routeChooserInAnyWindow());
    ASSERT_EQ(keyWindows.size(), 1u);
    EXPECT_EQ(keyWindows.front(), volume->routeChooserWindow());
    // The speaker is offered though it is neither in the route nor among the inputs, and the
    // hands-free set is offered because it is an available input. The built-in microphone is left
    // out.
    EXPECT_EQ(offered(), (std::vector<std::string>{"Receiver", "Speaker", "Car Kit"}));
    ui.saveScreen("volume-route-chooser");

    // A second tap while it shows opens no second one.
    volume->showRouteChooser();
    EXPECT_EQ(keyWindows.size(), 1u);
}

TEST_F(VolumeViewTest, APickChangesTheRouteAndHandsTheKeysBack) {
    const struct {
        const char* name;
        const char* pick;
        // Only the speaker needs an override. The other two picks clear it, and the hands-free set
        // becomes the input as well as the output.
        AudioSession::PortOverride override;
        std::string output;
        std::string input;
    } cases[] = {
        {"the speaker", "route_Speaker", AudioSession::PortOverride::Speaker, port::kBuiltInSpeaker,
         port::kBuiltInMicrophone},
        {"the hands-free set", "route_BluetoothHFP", AudioSession::PortOverride::None, port::kBluetoothHFP,
         port::kBluetoothHFP},
        {"the receiver again", "route_Receiver", AudioSession::PortOverride::None, port::kBuiltInReceiver,
         port::kBuiltInMicrophone},
    };
    // The order of the cases matters: each starts from the route the one before left, so "the
    // receiver again" has to undo the hands-free set.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        keyWindows.clear();
        const AudioRoute before = AudioSession::shared().currentRoute();
        volume->showRouteChooser();
        ui.pump();
        ASSERT_TRUE(ui.tapIdentifier(c.pick)) << ui.tree();
        EXPECT_FALSE(volume->routeChooserShown());
        EXPECT_FALSE(VolumeView::routeChooserInAnyWindow());
        EXPECT_TRUE(ui.window()->isKeyWindow());
        // First the chooser's window becomes key, then the harness's window again once the pick
        // closes the chooser.
        ASSERT_EQ(keyWindows.size(), 2u);
        EXPECT_EQ(keyWindows.back(), ui.window());
        const AudioRoute route = AudioSession::shared().currentRoute();
        EXPECT_EQ(AudioSession::shared().portOverride(), c.override);
        ASSERT_EQ(route.outputs.size(), 1u);
        EXPECT_EQ(route.outputs.front().type, c.output);
        ASSERT_EQ(route.inputs.size(), 1u);
        EXPECT_EQ(route.inputs.front().type, c.input);
        // One pick gives one notice, even from the speaker to the hands-free set, where both the
        // override and the input change.
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices.front().kind, SessionNotification::Kind::RouteChange);
        EXPECT_EQ(notices.front().reason, VolumeView::kRouteChangeReason);
        // The notice carries the route from before the pick, so an observer can tell what was left
        // behind.
        EXPECT_EQ(notices.front().previousRoute, before);
    }
}

TEST_F(VolumeViewTest, CancelChangesNothing) {
    volume->showRouteChooser();
    ui.pump();
    ASSERT_TRUE(ui.tapIdentifier("route_cancel"));
    EXPECT_FALSE(volume->routeChooserShown());
    EXPECT_TRUE(ui.window()->isKeyWindow());
    EXPECT_TRUE(notices.empty());
    // Opening the chooser and closing it again makes no recorded call on the session at all.
    EXPECT_TRUE(AudioSession::shared().calls().empty());
}

TEST_F(VolumeViewTest, WithHeadphonesTheyTakeTheReceiversPlace) {
    // Replaces the route from SetUp before the chooser opens, so that its list is built with
    // headphones as the output.
    AudioSession::shared().setRoute({{kMic}, {{port::kHeadphones, "Headphones"}}});
    volume->showRouteChooser();
    EXPECT_EQ(offered(), (std::vector<std::string>{"Headphones", "Speaker", "Car Kit"}));
}

}  // namespace
}  // namespace tovik::kit::ui
