// A supernode push that opens the talk screen, heard by the application's alerter.
#include "hub/TovikClient.h"

#include "app/Alerts.h"
#include "hub/HubIncomingDispatchFixture.h"
#include "kit/audio/SystemSound.h"
#include "kit/log/Log.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

using test::HubIncomingDispatch;

TEST_F(HubIncomingDispatch, APushOpensTheTalkScreenOnAContactOfTheList) {
    auto push = [&](nlohmann::json body) {
        body["command"] = "push";
        hub->onIncomingConnection(kNoConnection, packetFrom(kSupernodeName, body, supernodePair.get()));
    };
    hub->setAlerter(std::make_shared<Alerts>());
    const auto vibrations = [] { return kit::audio::SystemSound::vibrations().size(); };
    const std::size_t before = vibrations();
    push({{"action", "open"}, {"target", "settings"}, {"contact", "bob"}});
    push({{"action", "open"}, {"target", "talk"}, {"contact", "eve"}});
    EXPECT_EQ(hub->activeContact(), nullptr);
    EXPECT_EQ(vibrations(), before) << "the alerter hears of a change only";
    push({{"action", "OPEN"}, {"target", "Talk"}, {"contact", "bob"}});
    EXPECT_EQ(hub->activeContact(), bob);
    push({{"action", "open"}, {"target", "talk"}, {"contact", "news"}, {"is_channel", true}});
    EXPECT_EQ(hub->activeContact(), news);
    EXPECT_EQ(vibrations(), before + 2);
    kit::log::Capture capture;
    push({{"action", "dance"}});
    EXPECT_TRUE(capture.contains("Unknown action: dance"));
}

}  // namespace
}  // namespace tovik
