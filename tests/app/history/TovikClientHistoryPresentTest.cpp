// Marking a message read through the screens' presentation helper reaches the hub's
// open history store.
#include <gtest/gtest.h>

#include "foundation/SystemHelper.h"
#include "history/HistoryOpsSupport.h"
#include "history/HubHistoryFixture.h"

namespace tovik {
namespace {

using test::HubHistory;

TEST_F(HubHistory, MarkingAMessageReadReachesTheOpenStore) {
    activate("fay");
    hub_->checkHistory(true, nullptr);
    auto alert = test::alertAt(100, 'R');
    alert->setRead(false);
    auto store = hub_->getHistory();
    store->storeItems().add(alert);
    store->handleActivity();
    ASSERT_TRUE(test::eventually([&] { return store->items().size() == 1; }));
    EXPECT_TRUE(SystemHelper::setMessageRead(alert));
    EXPECT_TRUE(alert->read());
    EXPECT_FALSE(SystemHelper::setMessageRead(alert));
}

}  // namespace
}  // namespace tovik
