// The sleep as the application shell's watch hears of it.
#include "operations/WakeSleepFixture.h"

#include "app/TovikAppDelegate.h"
#include "ptt/WatchKitManager.h"

namespace tovik::test {
namespace {

TEST_F(WakeSleep, SleepTellsTheSupernodeAndTheWatch) {
    auto& app = TovikAppDelegate::sharedInstance();  // the shell that tells the watch
    hub_->doSleep();
    EXPECT_TRUE(eventually([&] { return commands_.commandsNamed("sleep").size() == 1; }));
    EXPECT_EQ(app.getWatchKitManager()->sleepWakeState(), 1);
}

}  // namespace
}  // namespace tovik::test
