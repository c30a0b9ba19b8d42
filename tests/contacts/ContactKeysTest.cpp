#include "contacts/ContactKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovik {
namespace {

std::vector<std::string> entries(const ContactKeys& keys) {
    std::vector<std::string> result;
    for (size_t i = 0; i < keys.size(); ++i) result.push_back(std::string(keys.keyAt(i)) + "/" + std::to_string(keys.kindAt(i)));
    return result;
}

TEST(ContactKeys, SearchesByKeyThenKind) {
    ContactKeys keys;
    keys.append("ann", 0);
    keys.append("bob", 0);
    keys.append("bob", 1);
    keys.append("cy", 2);
    struct Case {
        const char* key;
        int kind;
        size_t place;
        int order;  // of the entry at that place against the key
    } cases[] = {
        {"", 0, 0, 1}, {"ann", 0, 0, 0}, {"ann", 1, 1, 1}, {"bob", 1, 2, 0}, {"bob", 3, 3, 1}, {"zed", 0, 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "/" + std::to_string(c.kind));
        size_t place = keys.lowerBound(c.key, c.kind);
        EXPECT_EQ(place, c.place);
        if (place < keys.size()) {
            EXPECT_EQ(keys.compareAt(place, c.key, c.kind), c.order);
        }
    }
}

// Keys are ordered as their bytes are (unsigned, as std::string compares), also
// where the first 16 bytes agree, a key is a prefix of another or holds zero bytes.
TEST(ContactKeys, OrderIsTheBytesOrderAroundTheHead) {
    using namespace std::string_literals;
    std::vector<std::string> sorted = {
        ""s,
        "\0"s,
        "\0\0"s,
        "abc"s,
        "abc\0"s,
        "abcdefghijklmno"s,
        "abcdefghijklmnop"s,
        "abcdefghijklmnop\0"s,
        "abcdefghijklmnopa"s,
        "abcdefghijklmnopb"s,
        "abcdefghijklmnoq"s,
        "z"s,
        "\x7f"s,
        "\xc3\xa9"s,
        "\xff"s,
    };
    ContactKeys keys;
    for (const auto& key : sorted) keys.append(key, 0);
    for (size_t i = 0; i < sorted.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keys.keyAt(i), sorted[i]);
        EXPECT_EQ(keys.lowerBound(sorted[i], 0), i);
        for (size_t j = 0; j < sorted.size(); ++j) {
            int expected = i < j ? -1 : (i > j ? 1 : 0);
            EXPECT_EQ(keys.compareAt(i, sorted[j], 0), expected) << j;
        }
    }
}

// Removed long keys leave bytes behind until they are half of the block; then the
// rest is packed, and every entry still reads its own key.
TEST(ContactKeys, InsertsAndRemovalsKeepEachKey) {
    const std::string longer = "-with-a-tail-beyond-the-head";
    ContactKeys keys;
    for (const char* key : {"b", "d", "f", "h"}) keys.append(key + longer, 0);
    keys.insert(0, "a", 0);
    keys.insert(2, "c" + longer, 1);
    auto expected = [&](std::vector<std::string> names) {
        for (auto& name : names) name.insert(name.size() - 2, name[0] == 'a' ? "" : longer);
        return names;
    };
    EXPECT_EQ(entries(keys), expected({"a/0", "b/0", "c/1", "d/0", "f/0", "h/0"}));
    keys.erase(1);
    keys.erase(1);
    keys.erase(1);
    EXPECT_EQ(entries(keys), expected({"a/0", "f/0", "h/0"}));
    keys.erase(0);
    keys.insert(1, "g" + longer, 0);
    EXPECT_EQ(entries(keys), expected({"f/0", "g/0", "h/0"}));
    EXPECT_EQ(keys.lowerBound("g" + longer, 0), 1u);
    keys.clear();
    EXPECT_EQ(keys.size(), 0u);
    EXPECT_EQ(keys.lowerBound("a", 0), 0u);
}

// The sorted order goes by key bytes (also past the head), then kind, and keeps the
// places of entries that compare the same in their order; reordering by it gives
// keys a search finds.
TEST(ContactKeys, SortedOrderIsStableAndReorderedKeysAreSearchable) {
    using namespace std::string_literals;
    const std::string head = "abcdefghijklmnop";  // fills the head; the keys differ after it
    ContactKeys keys;
    keys.append(head + "b", 0);   // 0
    keys.append("zed", 2);        // 1
    keys.append(head + "a", 0);   // 2
    keys.append("zed", 2);        // 3, the same as 1
    keys.append("zed", 1);        // 4
    keys.append(head, 0);         // 5
    keys.append("\0"s, 0);        // 6
    keys.append(""s, 3);          // 7
    auto order = keys.sortedOrder();
    EXPECT_EQ(order, (std::vector<uint32_t>{7, 6, 5, 2, 0, 4, 1, 3}));

    ContactKeys sorted = keys.reordered(order);
    ASSERT_EQ(sorted.size(), keys.size());
    for (size_t i = 0; i < sorted.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sorted.keyAt(i), keys.keyAt(order[i]));
        EXPECT_EQ(sorted.kindAt(i), keys.kindAt(order[i]));
        if (i == 0 || sorted.compareAt(i - 1, sorted.keyAt(i), sorted.kindAt(i)) != 0) {
            EXPECT_EQ(sorted.lowerBound(sorted.keyAt(i), sorted.kindAt(i)), i);
        }
    }
    EXPECT_EQ(sorted.sortedOrder(), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(keys.reordered({3, 0}).size(), 2u);
}

}  // namespace
}  // namespace tovik
