#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ptt/AddressBookEntry.h"
#include "ptt/AddressbookHelper.h"
#include "support/ThreeWayOrder.h"

namespace tovik {
namespace {

AddressBookEntry bookPerson(std::optional<std::string> last, std::optional<std::string> first,
                        std::optional<std::string> user = std::nullopt) {
    auto entry = AddressBookEntry::initWithName(std::move(last), std::move(first), "a@b.c", std::nullopt);
    entry.tovikUserName = std::move(user);
    return entry;
}

// People with the same names in other cases, with one name, with none, and with and
// without a user name.
std::vector<AddressBookEntry> people() {
    return {bookPerson("Smith", "Ann", "ann"), bookPerson("SMITH", "ann", "ANN"), bookPerson("Smith", std::nullopt, "bob"),
            bookPerson("Jones", "", std::nullopt), bookPerson("", "Zed", ""),     bookPerson(std::nullopt, std::nullopt),
            bookPerson(std::nullopt, std::nullopt)};
}

// Every order of the address book's sections, over people with ties and without the
// names they are ordered by.
TEST(CompareBlocks, EveryAddressBookOrderIsAStrictWeakOrder) {
    test::expectStrictWeakOrders({
        test::order("AddressbookHelper::getCompareBlock", AddressbookHelper::getCompareBlock(), people()),
        test::order("AddressbookHelper::getCompareBlockTovikUser", AddressbookHelper::getCompareBlockTovikUser(),
                    people()),
        test::order("AddressbookHelper::getCompareBlockTovikUserDisplayName",
                    AddressbookHelper::getCompareBlockTovikUserDisplayName(), people()),
    });
}

}  // namespace
}  // namespace tovik
