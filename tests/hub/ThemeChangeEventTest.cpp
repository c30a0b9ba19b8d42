#include <gtest/gtest.h>

#include "hub/Tovik.h"
#include "support/IncomingChannelInvites.h"
#include "kit/runloop/RunLoop.h"

namespace tovik {
namespace {

class RecordingListener : public EventListener {
public:
    void onEvent(const std::shared_ptr<const Event>& event) override {
        EXPECT_TRUE(kit::RunLoop::isMainThread());
        types.push_back(event->type());
    }
    std::vector<int> types;
};

TEST(ThemeChangeEventTest, ThemeChangeReachesListenersOnTheMainThread) {
    auto client = Tovik::getClient();
    auto listener = std::make_shared<RecordingListener>();
    client->addListener(listener);
    auto gone = std::make_shared<RecordingListener>();
    client->addListener(gone);
    gone.reset();
    client->themeChange();  // through the command thread
    EXPECT_TRUE(kit::RunLoop::main()->runUntil([&] { return !listener->types.empty(); }));
    EXPECT_EQ(listener->types, std::vector<int>{EVENT_THEME_CHANGE});
}

TEST(ThemeChangeEventTest, SessionStateDefaults) {
    auto client = Tovik::getClient();
    EXPECT_FALSE(client->signedIn());
    test::holdIncomingChannelInvites(3);
    EXPECT_EQ(client->channelInviteCount(), 3);
    EXPECT_EQ(Tovik::getDID(), Tovik::getDID());
    EXPECT_EQ(Tovik::getDID().size(), 32u);
}

}  // namespace
}  // namespace tovik
