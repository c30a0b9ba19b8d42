/*
 * Checks what the history item base class offers to all kinds: its orderings, equality by id,
 * status texts, kind tests and the database columns it writes and reads. The orderings are
 * three-way functions that answer -1, 0 or 1 and also accept null items, so a sort has to compare
 * their result with 0. Row tests set up an item, serialize it, check the columns, and restore them
 * into a fresh item. Times are stored as whole seconds since 2001 plus a fraction, while status
 * times count from 1970 and lose their fraction.
 */
#include "history/HistoryItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "contacts/ChannelUser.h"
#include "contacts/Crosslink.h"
#include "foundation/Hex.h"
#include "foundation/StringHelper.h"
#include "history/HistoryItemAlert.h"
#include "history/HistoryItemLocation.h"

namespace tovik {
namespace {

// Builds a bare item; passing std::nullopt leaves the id or the time missing, which the orderings
// and isEqual treat in their own ways.
std::shared_ptr<HistoryItem> entry(std::optional<std::string> id, std::optional<double> time) {
    auto item = std::make_shared<HistoryItem>();
    item->setItemId(std::move(id));
    item->setTimestamp(time);
    return item;
}

TEST(HistoryItemOrders, IdOrderIsCaseSensitive) {
    auto order = HistoryItem::getCompareBlockId();
    // Upper case sorts first because 'A' (65) is below 'a' (97).
    EXPECT_EQ(order(entry("ABC", 0), entry("abc", 0)), -1);
    EXPECT_EQ(order(entry("abc", 0), entry("abc", 9)), 0);
    // A missing id ranks like an empty one, and so does a null item, which therefore comes before
    // "a".
    EXPECT_EQ(order(entry(std::nullopt, 0), entry("", 0)), 0);
    EXPECT_EQ(order(nullptr, entry("a", 0)), -1);
}

// Entries without a time sort after the others and the same as each other, so a
// list holding them still sorts consistently.
TEST(HistoryItemOrders, TimeOrderIsAStrictWeakOrder) {
    auto order = HistoryItem::getCompareBlockTime();
    EXPECT_EQ(order(entry("a", 1), entry("b", 2)), -1);
    EXPECT_EQ(order(entry("a", 2), entry("b", 2)), 0);
    EXPECT_EQ(order(entry("a", std::nullopt), entry("b", 2)), 1);
    EXPECT_EQ(order(entry("a", 2), entry("b", std::nullopt)), -1);
    // A null item is treated like one without a time, so the two compare as equal.
    EXPECT_EQ(order(entry("a", std::nullopt), nullptr), 0);
    // By the whole seconds the stored row keeps: the fractions within one second
    // compare the same (the store places the entries of a second among themselves).
    constexpr double kStored = 978307200 + 100;  // 100 s after 2001-01-01
    EXPECT_EQ(order(entry("a", kStored + 0.485), entry("b", kStored)), 0);
    // Only 0.001 s apart, yet in different seconds (100 and 101 after the reference), so they are
    // ordered. The 0.485 s above lie within one second and are not.
    EXPECT_EQ(order(entry("a", kStored + 0.999), entry("b", kStored + 1)), -1);
    EXPECT_EQ(order(entry("a", kStored + 1), entry("b", kStored + 0.5)), 1);

    std::vector<std::shared_ptr<HistoryItem>> items = {
        entry("n1", std::nullopt), entry("t3", 3), entry("t1", 1), entry("n2", std::nullopt),
        entry("t2", 2)};
    // The result must be tested with < 0: used directly as a bool, both -1 and 1 would mean
    // "before". The stable sort keeps n1 ahead of n2, which compare as equal.
    std::stable_sort(items.begin(), items.end(),
                     [&](const auto& a, const auto& b) { return order(a, b) < 0; });
    std::vector<std::string> ids;
    for (const auto& item : items) ids.push_back(*item->itemId());
    EXPECT_EQ(ids, (std::vector<std::string>{"t1", "t2", "t3", "n1", "n2"}));
}

// A base item in its default state is never waiting to be sent, and its id and time are missing
// rather than empty or 0.
TEST(HistoryItemDefaults, AnswersOfTheBase) {
    HistoryItem item;
    EXPECT_EQ(item.getInboxType(), 0);
    EXPECT_FALSE(item.isPendingSend());
    EXPECT_FALSE(item.isPendingOffline());
    EXPECT_FALSE(item.notified());
    EXPECT_FALSE(item.isNewPending());
    EXPECT_EQ(item.type(), 0);
    EXPECT_EQ(item.itemId(), std::nullopt);
    EXPECT_EQ(item.getTimestamp(), std::nullopt);
}

}  // namespace
}  // namespace tovik

namespace tovik {
namespace {

// Stored times count from here: kReference + 1000.75 is written as 1000 with a fraction of 0.75.
constexpr double kReference = 978307200;  // 2001-01-01 in seconds since 1970

// Ids are compared with regard to case, and a missing or empty id equals nothing, not even another
// missing or empty one.
TEST(HistoryItemIdentity, EqualOnlyByPresentIdenticalIds) {
    struct Case {
        std::optional<std::string> first, second;
        bool equal;
    };
    for (const Case& c : std::vector<Case>{{"ABC", "ABC", true},
                                           {"ABC", "abc", false},
                                           {std::nullopt, std::nullopt, false},
                                           {"", "", false},
                                           {"ABC", std::nullopt, false}}) {
        // The times differ on purpose, so equality can't come from them.
        auto a = entry(c.first, 1);
        auto b = entry(c.second, 2);
        EXPECT_EQ(a->isEqual(b), c.equal) << c.first.value_or("nil") << " " << c.second.value_or("nil");
    }
    // An item without an id is not equal even to itself, so a search that relies on isEqual won't
    // find it in a list that holds it.
    auto unnamed = entry(std::nullopt, 1);
    EXPECT_FALSE(unnamed->isEqual(unnamed));
    // Kinds do not matter, only the id.
    auto alert = std::make_shared<HistoryItemAlert>();
    alert->setItemId("X");
    EXPECT_TRUE(entry("X", 5)->isEqual(alert));
    EXPECT_FALSE(entry("X", 5)->isEqual(nullptr));
}

TEST(HistoryItemStatus, TextsOfTheCodes) {
    const std::vector<std::pair<int32_t, std::string>> cases = {
        {0, "None"},   {1, "Failed"},   {2, "Sent"}, {3, "Delivered"}, {4, "Viewed"},
        {5, "Removed"}, {6, "Recorded"}, {7, "??"},  {-1, "??"}};
    for (const auto& [code, text] : cases) EXPECT_EQ(HistoryItem::statusString(code), text) << code;
}

// Unlike the order by time, which puts missing times last, a null item counts here as time 0. It
// thus equals an item at 0 and comes after one at -3.
TEST(HistoryItemOrders, StatusTimeOrderIsAscendingWithMissingAsZero) {
    auto order = HistoryItem::getCompareBlockStatusTime();
    auto at = [](double time) {
        auto item = std::make_shared<HistoryItem>();
        item->setStatus(2, time);
        return item;
    };
    EXPECT_EQ(order(at(1), at(2)), -1);
    EXPECT_EQ(order(at(2), at(1)), 1);
    EXPECT_EQ(order(at(2), at(2)), 0);
    EXPECT_EQ(order(nullptr, at(0)), 0);
    EXPECT_EQ(order(nullptr, at(-3)), 1);
}

TEST(HistoryItemKinds, GroupTestsLookAtTheCodeOnly) {
    HistoryItem item;
    // The admin kinds are single bits from 8 to 16384, with 32 left out because it is the image
    // kind.
    for (int32_t code : {8, 16, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384}) {
        item.setType(code);
        EXPECT_TRUE(item.isAdminType()) << code;
        EXPECT_FALSE(item.isAlertType());
    }
    // The last value, 8 | 16 = 24, combines two admin codes and is still refused: the code must
    // equal one of them, so a mask test would give the wrong answer.
    for (int32_t code : {0, 1, 4, 32, 32768, 65536, 262144, 8 | 16}) {
        item.setType(code);
        EXPECT_FALSE(item.isAdminType()) << code;
    }
    item.setType(2);
    EXPECT_TRUE(item.isAudioType());
    item.setType(32);
    EXPECT_TRUE(item.isImageType());
    item.setType(262144);
    EXPECT_TRUE(item.isLocationType());
    // The constructors of the derived kinds set their own code, without a call to setType.
    EXPECT_EQ(HistoryItemAlert().type(), HistoryItemKindAlert);
    EXPECT_EQ(HistoryItemLocation().type(), HistoryItemKindLocation);
}

std::shared_ptr<ChannelUser> crosslinked() {
    return ChannelUser::initWithName(std::string("bob"), std::string("Bob Full"), 0, 0, std::string("link1"),
                                     std::string("Acme"), std::string("http://logo"), std::string("Bobby"));
}

// What the base writes and reads back, whatever the kind.
TEST(HistoryItemRow, BaseColumnsRoundTrip) {
    // set fills the item, written checks the row made from it, and restored checks a second item
    // read from that row.
    struct Case {
        std::string name;
        std::function<void(HistoryItem&)> set;
        std::function<void(const HistoryRow&)> written;
        std::function<void(const HistoryItem&)> restored;
    };
    const std::vector<Case> cases = {
        {"fields",
         [](HistoryItem& item) {
             // The id has 32 characters, so it is kept as it is, including its mix of upper and
             // lower case.
             item.setItemId("0123456789abcdef0123456789ABCDEF");
             item.setTimestamp(kReference + 1000.75);
             item.setRead(true);
             // The status time is stored in whole seconds: 1234.9 becomes 1234 in int6 and comes
             // back as 1234, whereas the timestamp has a column for its fraction.
             item.setStatus(3, 1234.9);
             item.setServerId("srv");
             item.setContactChannel(true);
         },
         [](const HistoryRow& row) {
             EXPECT_EQ(row.time, 1000);
             EXPECT_EQ(row.timeFraction, 0.75);
             EXPECT_TRUE(row.read);
             EXPECT_EQ(row.int5, 3);
             EXPECT_EQ(row.int6, 1234);
             EXPECT_EQ(row.string4, "srv");
             EXPECT_EQ(row.int7, 1);
             EXPECT_EQ(row.author, std::nullopt);  // the unnamed author writes nothing
         },
         [](const HistoryItem& item) {
             EXPECT_EQ(item.itemId(), "0123456789abcdef0123456789ABCDEF");
             EXPECT_EQ(item.getTimestamp(), kReference + 1000.75) << "to the fraction";
             EXPECT_TRUE(item.read());
             EXPECT_EQ(item.getStatus(), 3);
             EXPECT_EQ(item.getStatusTime(), 1234);
             EXPECT_EQ(item.getServerId(), "srv");
             EXPECT_TRUE(item.contactChannel());
             EXPECT_EQ(item.author(), nullptr);
         }},
        {"before 2001",
         [](HistoryItem& item) { item.setTimestamp(kReference - 100); },
         [](const HistoryRow& row) { EXPECT_EQ(row.time, -100); },
         [](const HistoryItem& item) { EXPECT_EQ(item.getTimestamp(), kReference - 100); }},
        {"after 2038, without an id",
         [](HistoryItem& item) {
             // Chosen to overflow 32 bits: 4102444800 - 978307200 = 3124137600, above the int32_t
             // maximum of 2147483647. Both the time column and int6 have to be 64 bits wide.
             item.setTimestamp(4102444800.0);  // 2100
             item.setStatus(2, 4102444800.0);
         },
         [](const HistoryRow& row) {
             EXPECT_EQ(row.time, 4102444800LL - 978307200LL);
             EXPECT_EQ(row.int6, 4102444800LL);
             EXPECT_EQ(row.historyId, std::nullopt);
         },
         [](const HistoryItem& item) {
             EXPECT_EQ(item.getTimestamp(), 4102444800.0);
             EXPECT_EQ(item.getStatusTime(), 4102444800.0);
             // No id was set, so restoring makes one from the stored time, counted from 2001 and
             // not from 1970.
             EXPECT_EQ(item.itemId(), StringHelper::md5hex(Hex::longToHex(int64_t{4102444800LL - 978307200LL})));
         }},
        {"crosslinked author",
         [](HistoryItem& item) { item.setAuthor(crosslinked()); },
         [](const HistoryRow& row) {
             EXPECT_EQ(row.author, "bob");
             // The full name is written twice, to string2 and string6. A kind that needs string2
             // for its own data, as the location does, can still restore the name from string6.
             EXPECT_EQ(row.string2, "Bob Full");
             EXPECT_EQ(row.string6, "Bob Full");
             EXPECT_EQ(row.string5, "Bobby");
             EXPECT_EQ(row.string7, "Acme");
             EXPECT_EQ(row.string8, "link1");
             EXPECT_EQ(row.string9, "http://logo");
         },
         [](const HistoryItem& item) {
             auto author = item.author();
             // ASSERT leaves just this lambda, which is enough to keep the lines below from using
             // a null author.
             ASSERT_TRUE(author);
             EXPECT_EQ(author->name(), "bob");
             EXPECT_EQ(author->fullName(), "Bob Full");
             EXPECT_EQ(author->getCrosslinkSenderName(), "Bobby");
             EXPECT_EQ(author->getCrosslinkCompany(), "Acme");
             ASSERT_TRUE(author->getCrosslink());
             EXPECT_EQ(author->getCrosslink()->getId(), "link1");
         }},
        {"author without full name",
         [](HistoryItem& item) { item.setAuthor(ChannelUser::initWithName(std::string("ann"), std::string(), 0)); },
         [](const HistoryRow& row) {
             EXPECT_EQ(row.author, "ann");
             // An empty full name is written as null in both columns, yet the restored author has
             // an empty name and not a missing one.
             EXPECT_EQ(row.string2, std::nullopt);
             EXPECT_EQ(row.string6, std::nullopt);
         },
         [](const HistoryItem& item) {
             ASSERT_TRUE(item.author());
             EXPECT_EQ(item.author()->fullName(), "");
             EXPECT_EQ(item.author()->getCrosslink(), nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryItem item;
        c.set(item);
        const HistoryRow row = item.serializeDb();
        c.written(row);
        HistoryItem restored;
        // Stops the test if the restore fails, since the checks that follow would then run on an
        // item that was not filled.
        ASSERT_TRUE(restored.restoreDb(&row));
        c.restored(restored);
    }
}

TEST(HistoryItemRow, RestoreRules) {
    HistoryItem item;
    // A null row is refused and the item stays as it was, here without an id.
    EXPECT_FALSE(item.restoreDb(nullptr));
    EXPECT_EQ(item.itemId(), std::nullopt);

    // Ids that are not 32 characters long are replaced by one made from the time,
    // the same on every load.
    for (const std::optional<std::string>& id :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>(std::string(31, 'a')),
          std::optional<std::string>(std::string(33, 'a'))}) {
        HistoryRow row;
        row.time = 500000000;
        row.historyId = id;
        HistoryItem first, second;
        ASSERT_TRUE(first.restoreDb(&row));
        ASSERT_TRUE(second.restoreDb(&row));
        // 500000000 fits in 32 bits and is passed as int32_t, while the time after 2038 above
        // needs int64_t. Lengths 31 and 33 show that just 32 is accepted.
        EXPECT_EQ(first.itemId(), StringHelper::md5hex(Hex::longToHex(int32_t{500000000})));
        EXPECT_EQ(first.itemId(), second.itemId());
    }

    // No author without a name, even with a full name; a channel flag of 5 is written back as 1.
    HistoryRow row;
    // The name decides whether there is an author; an empty one counts as none, so "Somebody" is
    // dropped.
    row.author = "";
    row.string2 = "Somebody";
    row.int7 = 5;
    ASSERT_TRUE(item.restoreDb(&row));
    EXPECT_EQ(item.author(), nullptr);
    EXPECT_TRUE(item.contactChannel());
    EXPECT_EQ(item.serializeDb().int7, 1);
}

}  // namespace
}  // namespace tovik
