// Rows are the same when their entries' ids are equal ignoring case, and hashed
// containers agree with that.
#include <gtest/gtest.h>

#include <unordered_set>

#include "history/HistoryItemAlert.h"
#include "ui/history/HistoryTableItem.h"

namespace tovik {
namespace {

// The id goes to the entry as given, so nullopt makes a row whose entry has no id.
std::shared_ptr<HistoryTableItem> rowFor(std::optional<std::string> id) {
    auto entry = std::make_shared<HistoryItemAlert>();
    entry->setItemId(std::move(id));
    return HistoryTableItem::initWithHistoryItem(entry);
}

TEST(HistoryTableItem, StartsUnmeasuredAndNotPlaying) {
    const auto row = rowFor("a");
    EXPECT_EQ(row->playPosition, -1);
    EXPECT_EQ(row->playTime, -1);
    EXPECT_DOUBLE_EQ(row->cellHeight, -1.0);
    EXPECT_FALSE(row->active || row->selected || row->voteActive || row->requestedProfile);
}

TEST(HistoryTableItem, IdsEqualIgnoringCaseAreOneRowAlsoInAHashedSet) {
    const struct {
        std::optional<std::string> a, b;
        bool same;
    } cases[] = {
        {"Ab-12", "aB-12", true},
        {"STRASSE", "strasse", true},
        {"x1", "x2", false},
        {std::nullopt, std::nullopt, false},
        {"x1", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a.value_or("nil") + " / " + c.b.value_or("nil"));
        const auto a = rowFor(c.a), b = rowFor(c.b);
        EXPECT_EQ(a->isEqual(*b), c.same);
        // Only equal rows must share a hash. Unequal ones may collide, so nothing is asked of
        // their hashes.
        if (c.same) {
            EXPECT_EQ(a->hash(), b->hash());
        }
        // A lookup goes by the hash first and by equality after it, so finding b in a set that
        // holds only a needs both functors to ignore case.
        std::unordered_set<std::shared_ptr<HistoryTableItem>, HistoryTableItemHash, HistoryTableItemEqual> rows{a};
        EXPECT_EQ(rows.count(b), c.same ? 1u : 0u);
    }
    // Two rows without ids differ, as the fourth case shows, yet a row still equals itself.
    // Equality therefore can't rest on the ids alone when they are absent.
    const auto alone = rowFor(std::nullopt);
    EXPECT_TRUE(alone->isEqual(*alone));
}

}  // namespace
}  // namespace tovik
