#include "app/TovikAppDelegate.h"

#include "support/ManualClockTest.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

class TovikAppDelegateAudioTest : public test::ManualClockTest {};

TEST_F(TovikAppDelegateAudioTest, RouteChooserCountsAsShownForTwoSecondsAfterItCloses) {
    TovikAppDelegate app;
    EXPECT_FALSE(app.isRouteViewVisible());
    app.setRouteViewVisible(true);
    kit::Clock::advance(10);
    EXPECT_TRUE(app.isRouteViewVisible());
    app.setRouteViewVisible(false);
    kit::Clock::advance(1.999);
    EXPECT_TRUE(app.isRouteViewVisible());
    kit::Clock::advance(0.001);
    EXPECT_FALSE(app.isRouteViewVisible());
    app.setRouteViewVisible(false);
    EXPECT_FALSE(app.isRouteViewVisible()) << "hiding what is hidden starts no new period";
}

}  // namespace
}  // namespace tovik
