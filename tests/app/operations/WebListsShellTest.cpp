// The web lists' cases that hand the Bluetooth remote controls' allowed names on to
// the application shell.
#include "operations/WebListFixture.h"

#include "app/RemoteControlTalk.h"
#include "app/TovikAppDelegate.h"
#include "config/ServerThemeEntry.h"
#include "config/TovikConfig.h"
#include "contacts/ContactList.h"
#include "kit/log/Log.h"
#include "operations/AlertSoundEntry.h"

#include <algorithm>

namespace tovik::test {
namespace {

using ListAnswer = testnet::ServicePages::ListAnswer;

TEST_F(WebListTest, TheDeviceListSkipsAnUnreadableUuidAndStillMergesTheAllowedNames) {
    auto& app = TovikAppDelegate::sharedInstance();  // the shell that takes the allowed names
    pages().setList("/bluetoothle/list",
                    {{"bluetoothle", {{{"name", "Broken"}, {"buttonService", "not-a-uuid"}, {"buttonCharacteristic", "x"}},
                                      {{"name", "Clicker"},
                                       {"buttonService", "0000FFE0-0000-1000-8000-00805F9B34FB"},
                                       {"buttonCharacteristic", "0000FFE1-0000-1000-8000-00805F9B34FB"}}}},
                     {"bluetoothRemoteControl", {{{"name", "Car Kit"}}, {{"name", ""}}}}});
    kit::log::Capture capture;
    hub_->doGetKnownPeripheralListFromServer();
    EXPECT_TRUE(capture.contains("[QC] PeripheralListFromServer invalid data"));
    EXPECT_TRUE(capture.contains("[QC] arrayBlueToolRcAllowedList invalid data"));
    const auto allowed = app.bluetoothRemoteControlAllowedList();
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), "Car Kit"), allowed.end());
}

TEST_F(WebListTest, ABadAnswerGivesEmptyResultsAndTheEventsStillGoOut) {
    const auto categories = TovikConfig::get()->getCategoryList();
    const ListAnswer answers[] = {ListAnswer::Status500, ListAnswer::EmptyBody, ListAnswer::NotJson};
    size_t round = 0;
    for (const auto answer : answers) {
        SCOPED_TRACE(static_cast<int>(answer));
        ++round;
        pages().setListAnswer(answer);
        hub_->doSearchChannelEx("hik");
        hub_->doGetTrendingChannels();
        hub_->doGetServiceAlerts();
        hub_->doGetKnownPeripheralListFromServer();
        hub_->doGetSoundAlertsList();
        hub_->doGetThemeList("");
        hub_->doGetChannelCategoryList();

        const auto searches = delivered(EVENT_CHANNEL_SEARCH_COMPLETED);
        ASSERT_EQ(searches.size(), round);
        EXPECT_TRUE(channelsOf(std::dynamic_pointer_cast<const SearchResultEvent>(searches.back())).empty());
        EXPECT_EQ(delivered(EVENT_TRENDING_CHANNEL_LIST).size(), round);
        EXPECT_TRUE(hub_->getContactList()->getTrendingChannels()->empty());
        EXPECT_TRUE(delivered(EVENT_SERVICE_ALERT).empty());
        EXPECT_TRUE(hub_->serviceAlerts().empty());
        EXPECT_TRUE(objectOf<std::vector<AlertSoundEntry>>(last<ObjectEvent>(EVENT_ALERTS_LIST_RECEIVED)).empty());
        EXPECT_TRUE(objectOf<std::vector<std::shared_ptr<ServerThemeEntry>>>(last<ObjectEvent>(EVENT_THEME_LIST_RECEIVED))
                        .empty());
        EXPECT_EQ(TovikConfig::get()->getCategoryList(), categories);
        EXPECT_EQ(TovikAppDelegate::sharedInstance().bluetoothRemoteControlAllowedList(),
                  RemoteControlTalk::builtInAllowedDevices());
    }
}

}  // namespace
}  // namespace tovik::test
