// The shell tells the audio session that the route chooser shows while its window
// is the key one, and for a while after it closed.
#include <gtest/gtest.h>

#include "app/TovikAppDelegate.h"
#include "harness/UiHarness.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/VolumeView.h"
#include "kit/ui/Window.h"
#include "kit/ui/TouchRouter.h"
#include <cstdio>
#include <typeinfo>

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

    for (auto& w : kit::ui::Window::windows())
        std::fprintf(stderr, "DBG window %s level %f\n", typeid(*w).name(), w->windowLevel);
    auto hit = kit::ui::TouchRouter::viewAt({288, 122});
    std::fprintf(stderr, "DBG hit %s same %d win %p desc %d\n", hit ? typeid(*hit).name() : "null",
                 hit == volume->routeButton(), (void*)volume->routeButton()->window().get(),
                 hit ? hit->isDescendantOfView(volume->routeButton().get()) : -1);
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
