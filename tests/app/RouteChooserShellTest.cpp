// The shell tells the audio session that the route chooser shows while its window
// is the key one, and for a while after it closed.
#include <gtest/gtest.h>

#include "app/TovikAppDelegate.h"
#include "harness/UiHarness.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/VolumeView.h"
#include "kit/ui/Window.h"

namespace tovik {
namespace {

TEST(RouteChooserShellTest, TheChooserCountsAsShownWhileKeyAndTwoSecondsAfter) {
    test::UiHarness ui;
    auto& app = TovikAppDelegate::sharedInstance();
    app.observeAudioNotices();
    auto screen = std::make_shared<kit::ui::ViewController>();
    auto volume = kit::ui::VolumeView::create();
    volume->setFrame({10, 100, 300, 44});
    screen->view()->addSubview(volume);
    ui.setRootViewController(screen);
    ui.window()->makeKeyAndVisible();
    EXPECT_FALSE(app.isRouteViewVisible());

    ASSERT_TRUE(ui.tap(volume->routeButton()));
    EXPECT_TRUE(app.isRouteViewVisible());
    // Another window taking the keys over it leaves it shown.
    auto alert = std::make_shared<kit::ui::Window>();
    alert->makeKeyAndVisible();
    EXPECT_TRUE(app.isRouteViewVisible());
    alert->hidden = true;

    ASSERT_TRUE(ui.tapIdentifier("route_cancel"));
    EXPECT_TRUE(app.isRouteViewVisible()) << "the pick's route change may still be on its way";
    ui.advance(1.9);
    EXPECT_TRUE(app.isRouteViewVisible());
    ui.advance(0.2);
    EXPECT_FALSE(app.isRouteViewVisible());
}

}  // namespace
}  // namespace tovik
