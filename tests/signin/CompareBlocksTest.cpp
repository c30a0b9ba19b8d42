#include <gtest/gtest.h>

#include <memory>

#include "signin/AccountManager.h"
#include "support/ThreeWayOrder.h"

namespace tovik {
namespace {

std::shared_ptr<AccountEntry> listedAccount(const char* user, const char* network) {
    return std::make_shared<AccountEntry>(user, network, false);
}

// The order of the account list, over full names that differ only in case, empty
// ones and missing accounts.
TEST(CompareBlocks, TheAccountOrderIsAStrictWeakOrder) {
    EXPECT_TRUE(test::isThreeWayOrder(AccountEntry::getCompareBlock(),
                                      {listedAccount("ann", "home"), listedAccount("ANN", "Home"),
                                       listedAccount("ann", "work"), listedAccount("", ""), nullptr, nullptr}));
}

}  // namespace
}  // namespace tovik
