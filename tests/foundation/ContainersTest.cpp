/*
 * Pins down what Queue, Vector, the free sorted-array functions and DataContainer do on normal,
 * nil, out-of-range and concurrent use. Most tests load a container with shared Number objects
 * through fill() and read it back as plain ints with valuesOf(), so contents and order are
 * compared in one step. Sorting and searching mostly go through the one comparator byValue, and
 * the same input is often given to several containers to show that they agree. Refusals are
 * checked by log text, so a Capture has to exist before the call that logs. The locking tests
 * start a second thread and wait until it is idle before judging whether it was held up.
 */
#include "foundation/DataContainer.h"
#include "foundation/Queue.h"
#include "foundation/SortedArray.h"
#include "foundation/Vector.h"
#include "kit/log/Log.h"
#include "support/ProcessIdle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <concepts>
#include <functional>
#include <random>
#include <thread>

namespace tovik {
namespace {

namespace tlog = kit::log;

// Carries its own equality, ordering and text, which the containers use when no comparator is
// passed.
struct Number {
    int value;
    bool operator==(const Number& other) const { return value == other.value; }
    // Compares rather than subtracts, so values far apart cannot overflow int and flip the sign.
    int compare(const Number& other) const { return value < other.value ? -1 : (value > other.value ? 1 : 0); }
    std::string description() const { return std::to_string(value); }
};
using NumberPtr = std::shared_ptr<Number>;

// Each call makes a new object: two num(5) are equal by value but are different pointers. The
// tests use this to tell equality from identity.
NumberPtr num(int value) { return std::make_shared<Number>(Number{value}); }

// Dereferences both sides unchecked, so the nil tests pass only if a container answers before it
// calls this.
const Comparator<NumberPtr> byValue = [](const NumberPtr& a, const NumberPtr& b) { return a->compare(*b); };

// Keeps the container's order and dereferences every item, so the items must not be nil.
std::vector<int> valuesOf(const std::vector<NumberPtr>& items) {
    std::vector<int> values;
    for (const auto& item : items) values.push_back(item->value);
    return values;
}

// Adds in the order given and does not sort; a test that searches afterwards has to list its
// values ascending.
template <class Container>
void fill(Container& container, std::initializer_list<int> values) {
    for (int value : values) container.add(num(value));
}

// The value is positive, so a check for a negative index does not catch a failed search. The
// string searches differ and answer -1.
TEST(ContainersTest, NotFoundIsTheLargestSigned32BitInteger) { EXPECT_EQ(kNotFound, 2147483647); }

// Reads and removals outside 0..size-1 answer nil or change nothing.
class OutOfRangeTest : public ::testing::TestWithParam<int64_t> {};

TEST_P(OutOfRangeTest, QueueReadsNilAndRemovesNothing) {
    Queue<NumberPtr> queue;
    fill(queue, {1, 2, 3});
    EXPECT_EQ(queue.getAtIndex(GetParam()), nullptr);
    // Starts after the read, so the message can only come from removeAtIndex.
    tlog::Capture capture;
    queue.removeAtIndex(GetParam());
    EXPECT_TRUE(capture.contains("Queue: Error trying to remove an object not in the queue", tlog::Error));
    EXPECT_EQ(valuesOf(queue.queue()), (std::vector<int>{1, 2, 3}));
}

// Same indexes as for the queue, but a Vector logs nothing. set() is held to the rule too: it
// neither replaces an element nor grows the array.
TEST_P(OutOfRangeTest, VectorReadsNilAndRemovesNothingSilently) {
    Vector<NumberPtr> vector;
    fill(vector, {1, 2, 3});
    EXPECT_EQ(vector.get(GetParam()), nullptr);
    tlog::Capture capture;
    vector.removeAtIndex(GetParam());
    vector.set(GetParam(), num(9));
    EXPECT_TRUE(capture.messages().empty());
    EXPECT_EQ(valuesOf(vector.getArray()), (std::vector<int>{1, 2, 3}));
}

// One below the range, the first index past three elements, and one that does not fit in 32 bits.
INSTANTIATE_TEST_SUITE_P(Indexes, OutOfRangeTest, ::testing::Values(-1, 3, 1'000'000'000'000));

// A string has no nil, so get() answers an optional; index 1 equals the size and is the first one
// without a value.
TEST(ContainersTest, ValueElementsReadAsEmptyOptionalOutOfRange) {
    Vector<std::string> vector;
    vector.add("a");
    EXPECT_EQ(vector.get(0), std::optional<std::string>("a"));
    EXPECT_EQ(vector.get(1), std::nullopt);
}

// The index given to insert() and the whole queue expected once 7 has gone into {1, 2}.
struct ClampCase {
    int64_t index;
    std::vector<int> expected;
};
// GoogleTest finds this by argument-dependent lookup and prints it for a failing case, so it must
// stay in the namespace of ClampCase.
void PrintTo(const ClampCase& c, std::ostream* out) { *out << "at " << c.index; }

class QueueInsertClampTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(QueueInsertClampTest, IndexIsClampedIntoTheQueue) {
    Queue<NumberPtr> queue;
    fill(queue, {1, 2});
    queue.insert(num(7), GetParam().index);
    EXPECT_EQ(valuesOf(queue.queue()), GetParam().expected);
}

// With two elements, -5 becomes 0 and 12 becomes 2, the append position; 1 and 2 are in range and
// used as they are.
INSTANTIATE_TEST_SUITE_P(Indexes, QueueInsertClampTest,
                         ::testing::Values(ClampCase{-5, {7, 1, 2}}, ClampCase{1, {1, 7, 2}},
                                           ClampCase{2, {1, 2, 7}}, ClampCase{12, {1, 2, 7}}));

// setObject replaces an existing element, so unlike insert() it does not accept the size as an
// index: with four elements 4 is refused and 3 is the last one allowed.
TEST(ContainersTest, SetObjectAtTheSizeIsRefused) {
    Queue<NumberPtr> queue;
    fill(queue, {1, 2, 3, 4});
    tlog::Capture capture;
    queue.setObject(num(9), 4);
    EXPECT_TRUE(capture.contains("[Que]:setObject index 4 > queue.count: 4", tlog::Error));
    // Index 0 is valid here, so the refusal is due to the nil object alone.
    queue.setObject(nullptr, 0);
    EXPECT_TRUE(capture.contains("[Que]:setObject Nil object!!! for index: 0", tlog::Error));
    queue.setObject(num(9), 3);
    EXPECT_EQ(valuesOf(queue.queue()), (std::vector<int>{1, 2, 3, 9}));
}

TEST(ContainersTest, NilIsNeverStored) {
    tlog::Capture capture;
    Queue<NumberPtr> queue;
    queue.add(nullptr);
    queue.insert(nullptr, 0);
    EXPECT_FALSE(queue.insertSorted(nullptr, byValue));
    // The calls before left the queue empty. Of the two entries given here the nil one is dropped,
    // which leaves a size of 1.
    queue.setQueue({num(1), nullptr});
    EXPECT_EQ(queue.size(), 1);
    EXPECT_TRUE(capture.contains("[Que]->add nil object!", tlog::Error));
    EXPECT_TRUE(capture.contains("Queue: Nil object!!! for index: 0", tlog::Error));
    EXPECT_TRUE(capture.contains("[Que]->insertSorted nil object!", tlog::Error));

    Vector<NumberPtr> vector;
    EXPECT_FALSE(vector.add(nullptr));
    EXPECT_FALSE(vector.addSorted(nullptr, byValue));
    // Vector takes the index first and the object second, the reverse of Queue::insert.
    vector.insert(0, nullptr);
    EXPECT_TRUE(capture.contains("Vector::insert Nil object!", tlog::Error));
    EXPECT_TRUE(vector.empty());
}

// A sorted insert goes to the lower bound, so the newest of several equal elements comes first.
TEST(ContainersTest, SortedInsertGoesBeforeEqualElements) {
    Queue<NumberPtr> queue;
    Vector<NumberPtr> vector;
    std::vector<NumberPtr> array;
    for (int value : {1, 5, 5, 9}) {
        queue.insertSorted(num(value), byValue);
        vector.addSorted(num(value), byValue);
        sortedInsert(array, num(value), byValue);
    }
    // The pointer is kept because the values read 1, 5, 5, 5, 9 wherever among the fives it lands;
    // only identity shows that it went to index 1.
    NumberPtr five = num(5);
    EXPECT_TRUE(queue.insertSorted(five, byValue));
    EXPECT_TRUE(vector.addSorted(five, byValue));
    EXPECT_TRUE(sortedInsert(array, five, byValue));
    EXPECT_EQ(queue.getAtIndex(1), five);
    EXPECT_EQ(vector.get(1), five);
    EXPECT_EQ(array[1], five);
    EXPECT_EQ(valuesOf(queue.queue()), (std::vector<int>{1, 5, 5, 5, 9}));

    // A search takes any equal object and answers the first match. 7 would belong at index 4, but
    // nothing equals it, so the answer is kNotFound and not that place.
    EXPECT_EQ(queue.sortedIndex(byValue, num(5)), 1);
    EXPECT_EQ(vector.sortedIndex(byValue, num(5)), 1);
    EXPECT_EQ(getSortedIndex(array, num(5), byValue), 1);
    // Answers the stored object, not the one passed in to search with.
    EXPECT_EQ(getSortedObject(array, num(5), byValue), five);
    EXPECT_EQ(queue.sortedIndex(byValue, num(7)), kNotFound);
    EXPECT_EQ(vector.sortedIndex(byValue, num(7)), kNotFound);
    EXPECT_EQ(getSortedIndex(array, num(7), byValue), kNotFound);
    EXPECT_EQ(getSortedObject(array, num(7), byValue), nullptr);
}

// One search over ascending contents, with the answers expected from both kinds of lookup.
struct BoundCase {
    std::vector<int> contents;
    int searched;
    // First index whose element is not less than the searched value; equals the size when all are
    // less.
    int64_t lowerBound;
    // The same index if the element there is equal, otherwise kNotFound.
    int64_t firstEqual;
};
void PrintTo(const BoundCase& c, std::ostream* out) {
    *out << c.searched << " in " << ::testing::PrintToString(c.contents);
}

class SearchTest : public ::testing::TestWithParam<BoundCase> {};

// Filled by plain appends, so a mistake in sorted insertion cannot hide one in the searches.
TEST_P(SearchTest, LowerBoundAndFirstEqualAgreeEverywhere) {
    const BoundCase& c = GetParam();
    Queue<NumberPtr> queue;
    Vector<NumberPtr> vector;
    std::vector<NumberPtr> array;
    for (int value : c.contents) {
        queue.add(num(value));
        vector.add(num(value));
        array.push_back(num(value));
    }
    // lowerBoundCb, nextSortedIndex and getInsertionIndex answer the same question. The free
    // function takes the comparator last, the members take it first.
    EXPECT_EQ(queue.lowerBoundCb(byValue, num(c.searched)), c.lowerBound);
    EXPECT_EQ(vector.nextSortedIndex(byValue, num(c.searched)), c.lowerBound);
    EXPECT_EQ(getInsertionIndex(array, num(c.searched), byValue), c.lowerBound);
    EXPECT_EQ(queue.sortedIndex(byValue, num(c.searched)), c.firstEqual);
    EXPECT_EQ(vector.sortedIndex(byValue, num(c.searched)), c.firstEqual);
    EXPECT_EQ(getSortedIndex(array, num(c.searched), byValue), c.firstEqual);
}

// An empty array gives 0. In {1, 5, 5, 9}, 6 falls between the second 5 and 9 and gives 3, while
// 10 is past everything and gives 4, the size. {2, 2, 2} must give 0: a search that stops at the
// first hit in the middle would say 1.
INSTANTIATE_TEST_SUITE_P(Cases, SearchTest,
                         ::testing::Values(BoundCase{{}, 3, 0, kNotFound}, BoundCase{{1, 5, 5, 9}, 0, 0, kNotFound},
                                           BoundCase{{1, 5, 5, 9}, 5, 1, 1}, BoundCase{{1, 5, 5, 9}, 6, 3, kNotFound},
                                           BoundCase{{1, 5, 5, 9}, 9, 3, 3},
                                           BoundCase{{1, 5, 5, 9}, 10, 4, kNotFound},
                                           BoundCase{{2, 2, 2}, 2, 0, 0}));

// The containers are filled so that the answers come from the nil and not from being empty. A
// lower bound of 0 is a usable insert position; the equality searches have none to offer and say
// kNotFound.
TEST(ContainersTest, NilSearchesAnswerZeroOrNotFound) {
    Queue<NumberPtr> queue;
    Vector<NumberPtr> vector;
    fill(queue, {1, 2});
    fill(vector, {1, 2});
    EXPECT_EQ(queue.lowerBoundCb(byValue, nullptr), 0);
    EXPECT_EQ(queue.sortedIndex(byValue, nullptr), kNotFound);
    EXPECT_EQ(vector.sortedIndex(byValue, nullptr), kNotFound);
}

TEST(ContainersTest, EqualityIsTheObjectsOwnNotIdentity) {
    Queue<NumberPtr> queue;
    fill(queue, {1, 2, 2, 3});
    EXPECT_TRUE(queue.contains(num(2)));
    EXPECT_EQ(queue.indexOfObject(num(2)), 1);
    EXPECT_EQ(queue.indexOfObject(num(4)), kNotFound);
    // One entry removes every element equal to it: the single num(2) takes out both twos.
    queue.removeObjectsInArray({num(2), num(3)});
    EXPECT_EQ(valuesOf(queue.queue()), (std::vector<int>{1}));

    Vector<NumberPtr> vector;
    fill(vector, {4, 2, 4});
    tlog::Capture capture;
    // The answer is true although nothing was removed, so it cannot be used to learn whether the
    // object was there; the log line and the size tell that.
    EXPECT_TRUE(vector.remove(num(7)));
    EXPECT_TRUE(capture.contains("Vector cant find object to remove: 7", tlog::Verbose));
    EXPECT_EQ(vector.size(), 3);
    // Removes both fours, not just the first.
    EXPECT_TRUE(vector.remove(num(4)));
    EXPECT_EQ(valuesOf(vector.getArray()), (std::vector<int>{2}));
}

// Plain has no operator==, so contains() can only compare the pointers: a second object with the
// same value is not found.
TEST(ContainersTest, ObjectsWithoutEqualityAreEqualOnlyToThemselves) {
    struct Plain {
        int value;
    };
    auto first = std::make_shared<Plain>(Plain{1});
    Vector<std::shared_ptr<Plain>> vector;
    vector.add(first);
    EXPECT_TRUE(vector.contains(first));
    EXPECT_FALSE(vector.contains(std::make_shared<Plain>(Plain{1})));
}

// The first of each value stays where it was, so the order of first appearance 3, 1, 2 survives.
TEST(ContainersTest, RemoveDuplicatesKeepsOneOfEach) {
    Queue<NumberPtr> queue;
    fill(queue, {3, 1, 3, 2, 1});
    queue.removeDuplicates();
    EXPECT_EQ(valuesOf(queue.queue()), (std::vector<int>{3, 1, 2}));
}

// How many to remove from a vector of two, and the size expected afterwards.
struct RemoveFirstCase {
    int64_t count;
    int64_t left;
};
void PrintTo(const RemoveFirstCase& c, std::ostream* out) { *out << c.count << " of two"; }

class RemoveFirstTest : public ::testing::TestWithParam<RemoveFirstCase> {};

// Removal is all or nothing: asking for 3 of two elements removes none rather than the two there
// are. Asking for exactly 2 empties the vector, and 0 or -1 does nothing.
TEST_P(RemoveFirstTest, RemovesOnlyWhenThereAreEnough) {
    Vector<NumberPtr> vector;
    fill(vector, {1, 2});
    vector.removeFirst(GetParam().count);
    EXPECT_EQ(vector.size(), GetParam().left);
}

INSTANTIATE_TEST_SUITE_P(Counts, RemoveFirstTest,
                         ::testing::Values(RemoveFirstCase{3, 2}, RemoveFirstCase{2, 0}, RemoveFirstCase{1, 1},
                                           RemoveFirstCase{0, 2}, RemoveFirstCase{-1, 2}));

// Vector does not clamp as Queue does. With two elements index 3 and -1 are dropped, while 2
// equals the size and appends.
TEST(ContainersTest, VectorInsertOutsideTheRangeChangesNothing) {
    Vector<NumberPtr> vector;
    fill(vector, {1, 2});
    tlog::Capture capture;
    vector.insert(3, num(9));
    vector.insert(-1, num(9));
    vector.insert(2, num(3));
    EXPECT_EQ(valuesOf(vector.getArray()), (std::vector<int>{1, 2, 3}));
}

// The number 5 is passed over but still counts as a position, so "Gamma" is at 2. A failed search
// answers -1 here, not kNotFound.
TEST(ContainersTest, StringSearchesSkipNonTextsAndAnswerMinusOne) {
    Vector<nlohmann::json> vector;
    vector.add("alpha");
    vector.add(5);
    vector.add("Gamma");
    EXPECT_EQ(vector.findStringIgnoreCase("GAMMA"), 2);
    EXPECT_EQ(vector.findStringIgnoreCase(std::nullopt), -1);
    EXPECT_EQ(vector.findStringIgnoreCase("delta"), -1);
    EXPECT_EQ(vector.findString("Gamma"), 2);
    EXPECT_EQ(vector.findString("gamma"), -1);

    Vector<std::shared_ptr<std::string>> texts;
    texts.add(std::make_shared<std::string>("Straße"));
    // ß folds to "ss", so the two match although they differ in length; lowering letter by letter
    // would not find it.
    EXPECT_EQ(texts.findStringIgnoreCase("STRASSE"), 0);
}

// A plain byte comparison would put the capitals first: Bravo, Charlie, alpha, delta.
TEST(ContainersTest, SortStringDataIgnoresCaseAndTreatsNonTextsAsSame) {
    Vector<std::string> texts;
    for (const char* text : {"delta", "Bravo", "alpha", "Charlie"}) texts.add(text);
    texts.sortStringData();
    EXPECT_EQ(texts.getArray(), (std::vector<std::string>{"alpha", "Bravo", "Charlie", "delta"}));

    // A number counts as the same as any text while texts still differ among themselves, which is
    // no consistent order. So only the contents are checked afterwards, not their order.
    Vector<nlohmann::json> mixed;
    for (int i = 0; i < 40; ++i) {
        mixed.add(std::to_string(40 - i));
        mixed.add(i);
    }
    tlog::Capture capture;
    mixed.sortStringData();
    EXPECT_TRUE(capture.contains("Vector: trying to sort non string data!!!", tlog::Error));
    EXPECT_EQ(mixed.size(), 80);
    for (int i = 0; i < 40; ++i) {
        EXPECT_TRUE(mixed.contains(i));
        // The texts were made from 40 - i, so they run from "1" to "40", one higher than the
        // numbers.
        EXPECT_TRUE(mixed.contains(std::to_string(i + 1)));
    }
}

// A three-way block read as a less-than takes "after" for "before" too, which is no
// order; std::sort then reads outside the array. So a compare block is no predicate,
// and a predicate is no compare block; the standard algorithms take its less().
static_assert(!std::predicate<Comparator<int>, const int&, const int&>);
// A bool converts to int, so without this a less-than would be accepted as a block and answer 1,
// "after", for a pair that is in order.
static_assert(!std::is_constructible_v<Comparator<int>, bool (*)(const int&, const int&)>);
static_assert(std::predicate<decltype(Comparator<int>().less()), const int&, const int&>);

TEST(ContainersTest, ACompareBlocksLessIsItsStrictWeakOrder) {
    // Positive when b is the larger, which puts larger values first. The subtraction is fine for
    // the small values used here.
    const Comparator<int> descending = [](const int& a, const int& b) { return b - a; };
    std::vector<int> values = {3, 40, 7, 7, -2, 19, 0, 40, 5, 11, 8, 26, 1, 33, 14, 9, 2, 6, 21};
    std::sort(values.begin(), values.end(), descending.less());
    // 7 and 40 occur twice; std::greater accepts equal neighbours because is_sorted only objects
    // when a later element belongs before an earlier one.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end(), std::greater<>()));
    // b - a is 8 here, yet the answer reads as 1, so callers may compare it with 1 as well as test
    // its sign.
    EXPECT_EQ(descending(1, 9), 1) << "any positive answer reads as 1";
    EXPECT_LT(descending(9, 1), 0);
}

// A block that is not a strict weak order (here: random answers, and "always before")
// makes std::sort read outside the array; the containers' sort must stay inside it and
// keep every element.
TEST(ContainersTest, SortWithABlockThatIsNotAStrictWeakOrderKeepsEveryElement) {
    // The fixed seed gives the same sequence of answers on every run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    // The first block answers -1, 0 or 1 from the generator and may contradict itself on the same
    // pair. The other two claim that a is before b and b before a at once.
    std::vector<Comparator<NumberPtr>> blocks = {
        [&](const NumberPtr&, const NumberPtr&) { return static_cast<int>(random() % 3) - 1; },
        [](const NumberPtr&, const NumberPtr&) { return -1; },
        [](const NumberPtr&, const NumberPtr&) { return 1; },
    };
    for (const auto& block : blocks) {
        Queue<NumberPtr> queue;
        Vector<NumberPtr> vector;
        for (int i = 0; i < 500; ++i) {
            queue.add(num(i));
            vector.add(num(i));
        }
        queue.sort(block);
        vector.sort(block);
        for (auto values : {valuesOf(queue.queue()), valuesOf(vector.getArray())}) {
            // The order such a block leaves is not checked. Sorting the copied ints and comparing
            // them with 0 to 499 shows that no element was lost or doubled.
            std::sort(values.begin(), values.end());
            for (int i = 0; i < 500; ++i) ASSERT_EQ(values[static_cast<size_t>(i)], i);
        }
    }
}

TEST(ContainersTest, SortOrdersByTheBlockAndBySelector) {
    Queue<NumberPtr> queue;
    fill(queue, {5, 3, 9, 1, 3});
    queue.sort(byValue);
    EXPECT_EQ(valuesOf(queue.queue()), (std::vector<int>{1, 3, 3, 5, 9}));

    // Elements that compare the same keep their order: the history's entries of one
    // second rely on it.
    Queue<NumberPtr> added;
    // Remembers the objects in the order they were added, as the reference for stability.
    std::vector<NumberPtr> order;
    for (int i = 0; i < 64; ++i) {
        // Runs 0, 3, 2, 1 over and over, which gives 16 elements for each of the four values and
        // so many ties.
        order.push_back(num((i * 7) % 4));
        added.add(order.back());
    }
    added.sort(byValue);
    // std::find compares the pointers here, so elements of equal value still have distinct places.
    auto placeOf = [&](const NumberPtr& item) { return std::find(order.begin(), order.end(), item) - order.begin(); };
    for (int i = 1; i < 64; ++i) {
        const auto before = added.getAtIndex(i - 1), after = added.getAtIndex(i);
        // Checking neighbours is enough: the value rises, or it stays and the original place
        // rises.
        ASSERT_TRUE(before->value < after->value || (before->value == after->value && placeOf(before) < placeOf(after)))
            << "at " << i;
    }

    // Its compare takes the shared pointer, the type of the vector's elements, so the member
    // itself can be passed as the selector.
    struct Named {
        std::string name;
        int compare(const std::shared_ptr<Named>& other) const { return name.compare(other->name); }
    };
    Vector<std::shared_ptr<Named>> vector;
    for (const char* name : {"b", "c", "a"}) vector.add(std::make_shared<Named>(Named{name}));
    vector.sortUsingSelector(&Named::compare);
    EXPECT_EQ(vector.get(0)->name, "a");
    EXPECT_EQ(vector.get(2)->name, "c");
}

// Vector joins with "; " and is empty text when it has no elements. Queue puts each element on a
// line of its own, indented by four spaces, with a comma after all but the last, and keeps its
// brackets and line break when empty.
TEST(ContainersTest, Descriptions) {
    Vector<NumberPtr> vector;
    EXPECT_EQ(vector.toString(), "");
    fill(vector, {1, 2});
    EXPECT_EQ(vector.toString(), "1; 2");

    Queue<NumberPtr> queue;
    EXPECT_EQ(queue.toString(), "(\n)");
    fill(queue, {1, 2});
    EXPECT_EQ(queue.toString(), "(\n    1,\n    2\n)");

    Vector<nlohmann::json> values;
    values.add("text");
    values.add(5);
    values.add(nlohmann::json::object({{"k", true}}));
    // JSON texts appear without quotes, other JSON values in their compact form.
    EXPECT_EQ(values.toString(), "text; 5; {\"k\":true}");
}

TEST(ContainersTest, CopiesShareTheElements) {
    Queue<NumberPtr> queue("sends");
    fill(queue, {1, 2});
    auto copy = queue.copy();
    // The name stays with the original; a copy starts without one.
    EXPECT_EQ(copy->name(), std::nullopt);
    EXPECT_EQ(queue.name(), std::optional<std::string>("sends"));
    EXPECT_EQ(copy->getAtIndex(1), queue.getAtIndex(1));

    Queue<NumberPtr> target;
    fill(target, {7});
    // Replaces the contents rather than appending: the 7 is gone.
    target.copyFrom(&queue);
    EXPECT_EQ(valuesOf(target.queue()), (std::vector<int>{1, 2}));
    // Copying from itself must not clear the elements before they are read.
    target.copyFrom(&target);
    EXPECT_EQ(target.size(), 2);
    // A null source empties the target instead of leaving it as it was.
    target.copyFrom(nullptr);
    EXPECT_TRUE(target.empty());

    Vector<NumberPtr> vector;
    fill(vector, {1});
    EXPECT_EQ(vector.copy()->get(0), vector.get(0));
    auto deep = vector.deepCopy();
    // A deep copy makes new objects: the pointers differ while the value is still 1.
    EXPECT_NE(deep->get(0), vector.get(0));
    EXPECT_EQ(deep->get(0)->value, 1);
}

// A caller holding the vector's lock makes every other thread's operation wait,
// reads included.
TEST(ContainersTest, VectorReadsWaitForTheCallersLock) {
    Vector<NumberPtr> vector;
    fill(vector, {1});
    std::atomic<bool> read{false};
    // Declared outside the block so that it can be joined after the lock is released; a join
    // inside would wait for a thread that waits for the lock.
    std::thread reader;
    {
        // The vector itself is the lockable object, so a caller can hold it across several
        // operations.
        std::scoped_lock hold(vector);
        reader = std::thread([&] {
            vector.size();
            read = true;
        });
        // Idle, the reader is either held up by the lock or done.
        ASSERT_TRUE(tovik::test::untilOtherThreadsIdle());
        EXPECT_FALSE(read);
    }
    reader.join();
    EXPECT_TRUE(read);
}

// size() waits while a sort runs on another thread: the sort's comparator, pausing in
// its first call, must not see the reader finish.
TEST(ContainersTest, QueueSizeWaitsForARunningSort) {
    Queue<NumberPtr> queue;
    fill(queue, {3, 1, 2});
    // Set by the comparator's first call, so the reader asks for the size only once the sort is
    // under way.
    std::atomic<bool> sorting{false};
    std::atomic<bool> readerDone{false};
    bool readerFinishedDuringSort = false;
    std::thread reader([&] {
        while (!sorting) std::this_thread::yield();
        EXPECT_EQ(queue.size(), 3);
        readerDone = true;
    });
    // The sort must call the comparator at least once, or the reader would spin and the join below
    // would never return; three elements see to that.
    queue.sort([&](const NumberPtr& a, const NumberPtr& b) {
        // exchange() answers the old value, so only the first call pauses and the rest just
        // compare.
        if (!sorting.exchange(true)) {
            // Idle, the reader is either held up by the sort or done.
            tovik::test::untilOtherThreadsIdle();
            readerFinishedDuringSort = readerDone;
        }
        return byValue(a, b);
    });
    reader.join();
    EXPECT_FALSE(readerFinishedDuringSort);
}

// The queue's object lock is the callers' own: no operation takes it.
TEST(ContainersTest, QueueOperationsDoNotTakeTheObjectLock) {
    Queue<NumberPtr> queue;
    std::scoped_lock hold(queue);
    std::thread writer([&] { queue.add(num(1)); });
    // Joined while the lock is still held: if add() took that lock, this would never return.
    writer.join();
    EXPECT_EQ(queue.size(), 1);
}

TEST(ContainersTest, ComparatorsMayReenterTheContainer) {
    Vector<NumberPtr> vector;
    fill(vector, {3, 1, 2});
    // The size asked from inside the sort must not be 0: all elements would then compare the same
    // and stay at 3, 1, 2. A lock that its own holder could not pass again would hang here.
    vector.sort([&](const NumberPtr& a, const NumberPtr& b) { return vector.size() > 0 ? byValue(a, b) : Ordering(0); });
    EXPECT_EQ(valuesOf(vector.getArray()), (std::vector<int>{1, 2, 3}));
}

// No comparator is passed, so the order comes from Number::compare, and the array has to be
// ascending by it.
TEST(ContainersTest, BinarySearchUsesTheElementsOwnCompare) {
    std::vector<NumberPtr> array = {num(1), num(3), num(5), num(7)};
    EXPECT_EQ(binarySearch(array, num(5)), 2);
    EXPECT_EQ(binarySearch(array, num(4)), kNotFound);
    EXPECT_EQ(binarySearch(array, NumberPtr()), kNotFound);
    // The start lies past the end, so the range is empty and the 1 at index 0 is not found.
    EXPECT_EQ(binarySearch(array, num(1), 2, 1), kNotFound);
    // Bounds outside the array are cut to it, so -3 to 40 searches all four elements.
    EXPECT_EQ(binarySearch(array, num(7), -3, 40), 3);
    EXPECT_EQ(binarySearch(std::vector<NumberPtr>{}, num(1)), kNotFound);
}

// The two kinds are not converted into each other: a container made from 7 reads false, and one
// made from true reads 0.
TEST(ContainersTest, DataContainerBoxesOneValue) {
    DataContainer number(7);
    EXPECT_FALSE(number.boolValue());
    EXPECT_EQ(number.intValue(), 7);
    DataContainer flag(true);
    EXPECT_TRUE(flag.boolValue());
    EXPECT_EQ(flag.intValue(), 0);
    flag.setBoolValue(false);
    EXPECT_FALSE(flag.boolValue());
}

}  // namespace
}  // namespace tovik
