/*
 * Exercises the delivery state that a Contact holds: the unplayed count, the lists of unread, new,
 * retry and pending items, the full-inbox bits, the tunnel switch and the reply window. The tests
 * drive one contact with stub history items and read its lists back through copies. Adding and
 * removing report by return value whether the unread list changed, and through a DataContainer
 * whether the new items among them changed. Items are matched by id, not by object. The last test
 * runs adding, copying and reading on separate threads.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "contacts/Contact.h"
#include "foundation/DataContainer.h"
#include "history/HistoryItem.h"
#include "kit/clock/Clock.h"

namespace tovik {
namespace {

// History item whose inbox kind and pending states are plain fields, so a test can set directly
// what the contact will read through the virtual getters.
class TestItem : public HistoryItem {
public:
    TestItem(const std::string& id, double time, int type = 1) {
        setItemId(id);
        setTimestamp(time);
        setType(type);
    }
    int getInboxType() const override { return inbox; }
    bool isPendingSend() const override { return pendingSend; }
    bool isPendingOffline() const override { return pendingOffline; }

    int inbox = 0;
    bool pendingSend = false;
    bool pendingOffline = false;
};

std::shared_ptr<TestItem> item(const std::string& id, double time = 0, int type = 1) {
    return std::make_shared<TestItem>(id, time, type);
}

// Reads a list as its ids in list order. A null list also gives an empty vector, so a test that
// has to tell "no list" from "empty list" compares the copy with nullptr instead.
std::vector<std::string> ids(const std::shared_ptr<Contact::HistoryItemQueue>& items) {
    std::vector<std::string> result;
    for (int64_t i = 0; items && i < items->size(); ++i) {
        result.push_back(items->getAtIndex(i)->itemId().value_or(""));
    }
    return result;
}

// The framework builds a new fixture for each test, so the contact starts with no counts, lists or
// full-inbox bits.
class ContactDelivery : public ::testing::Test {
protected:
    std::shared_ptr<Contact> contact = Contact::initWithName("bob", ContactTypeUser);
};

TEST_F(ContactDelivery, UnplayedCountNeverGoesBelowZero) {
    contact->decrementPendingMessageCount();
    EXPECT_EQ(contact->getPendingMessagesCount(), 0);
    contact->incPendingMessagesCount();
    contact->incPendingMessagesCount();
    // Also proves that the first decrement left nothing behind. With a stored -1 hidden by the
    // getter, two increments and this decrement would give 0, not 1.
    contact->decrementPendingMessageCount();
    EXPECT_EQ(contact->getPendingMessagesCount(), 1);
    contact->resetPendingMessagesCount();
    EXPECT_EQ(contact->getPendingMessagesCount(), 0);
}

TEST_F(ContactDelivery, UnreadItemsEnterOnceInIdOrder) {
    DataContainer changed(false);
    auto b = item("b");
    // With true as last argument the item joins the new items as well as the unread ones; it is
    // then marked as new and as notified, and the container is set.
    EXPECT_TRUE(contact->incPendingMessagesCount(b, &changed, true));
    EXPECT_TRUE(changed.boolValue());
    EXPECT_TRUE(b->isNewPending());
    EXPECT_TRUE(b->notified());

    changed.setBoolValue(false);
    EXPECT_FALSE(contact->incPendingMessagesCount(b, &changed, true));
    EXPECT_FALSE(changed.boolValue());
    // A different object with the same id counts as a duplicate too.
    EXPECT_FALSE(contact->incPendingMessagesCount(item("b"), &changed, true));

    // The container may be null. With false as last argument the item is unread but not new, so
    // the count of new items stays at 1. Added after "b", it still comes first, because the list
    // is kept in id order.
    EXPECT_TRUE(contact->incPendingMessagesCount(item("a"), nullptr, false));
    EXPECT_EQ(ids(contact->getAllPendingMessagesCopy()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(contact->getNewPendingMessagesCount(), 1);
    EXPECT_FALSE(contact->incPendingMessagesCount(nullptr, &changed, true));
}

TEST_F(ContactDelivery, AnItemAlreadyNotifiedIsNeverNewAgain) {
    DataContainer changed(false);
    auto told = item("x");
    told->setNotified(true);
    // The notified mark beats the last argument: the item becomes unread, but no new item is
    // recorded and the copy of the new list is null.
    EXPECT_TRUE(contact->incPendingMessagesCount(told, &changed, true));
    EXPECT_FALSE(changed.boolValue());
    EXPECT_EQ(contact->getNewPendingMessagesCount(), 0);
    EXPECT_EQ(contact->getNewPendingMessagesCopy(), nullptr);
}

TEST_F(ContactDelivery, RemovingUnreadItems) {
    DataContainer changed(false);
    auto fresh = item("fresh");
    auto old = item("old");
    contact->incPendingMessagesCount(fresh, nullptr, true);
    contact->incPendingMessagesCount(old, nullptr, false);

    // "old" was never new, so its removal leaves the container false; removing "fresh" sets it and
    // clears the item's own mark.
    EXPECT_TRUE(contact->decPendingMessagesCount(old, &changed));
    EXPECT_FALSE(changed.boolValue());
    EXPECT_TRUE(contact->decPendingMessagesCount(fresh, &changed));
    EXPECT_TRUE(changed.boolValue());
    EXPECT_FALSE(fresh->isNewPending());
    EXPECT_FALSE(contact->decPendingMessagesCount(fresh, nullptr));
    EXPECT_FALSE(contact->decPendingMessagesCount(nullptr, nullptr));
}

TEST_F(ContactDelivery, ResettingUnreadItems) {
    DataContainer changed(false);
    EXPECT_FALSE(contact->resetPendingMessagesCount(&changed));
    contact->incPendingMessagesCount(item("a"), nullptr, false);
    EXPECT_TRUE(contact->resetPendingMessagesCount(&changed));
    EXPECT_FALSE(changed.boolValue());  // no new items were there
    EXPECT_EQ(ids(contact->getAllPendingMessagesCopy()), std::vector<std::string>{});

    auto fresh = item("b");
    contact->incPendingMessagesCount(fresh, nullptr, true);
    // Takes the new mark off the items; the second call finds none and returns false.
    EXPECT_TRUE(contact->resetNewPendingMessagesCount());
    EXPECT_FALSE(fresh->isNewPending());
    EXPECT_FALSE(contact->resetNewPendingMessagesCount());
    EXPECT_EQ(contact->getNewPendingMessagesCount(), 0);

    contact->addRetryHistoryItem(item("r"));
    // Drops the lists themselves, retry list included, so the copies are null and not just empty.
    contact->resetPendingCounters();
    EXPECT_EQ(contact->getAllPendingMessagesCopy(), nullptr);
    EXPECT_EQ(contact->getRetryHistoryItemsCopy(), nullptr);
}

TEST_F(ContactDelivery, CopiesAreIndependentLists) {
    contact->incPendingMessagesCount(item("a"), nullptr, false);
    auto copy = contact->getAllPendingMessagesCopy();
    contact->incPendingMessagesCount(item("b"), nullptr, false);
    EXPECT_EQ(ids(copy), std::vector<std::string>{"a"});
    // A list that never received an item copies as null.
    EXPECT_EQ(contact->getPendingHistoryItemsCopy(), nullptr);
}

TEST_F(ContactDelivery, RetryListMembership) {
    auto a = item("a");
    contact->addRetryHistoryItem(item("c"));
    contact->addRetryHistoryItem(a);
    contact->addRetryHistoryItem(item("a"));
    contact->addRetryHistoryItem(nullptr);
    // Four calls leave two items: the second "a" is a duplicate and null is ignored. Insertion
    // order was c, a; the list holds id order.
    EXPECT_EQ(ids(contact->getRetryHistoryItemsCopy()), (std::vector<std::string>{"a", "c"}));

    EXPECT_TRUE(contact->isRetryHistoryItem(item("a")));
    EXPECT_FALSE(contact->removeRetryHistoryItem(item("z")));
    EXPECT_EQ(ids(contact->getRetryHistoryItemsCopy()), (std::vector<std::string>{"a", "c"}));
    EXPECT_TRUE(contact->removeRetryHistoryItem(a));
    EXPECT_FALSE(contact->isRetryHistoryItem(a));

    contact->addRetryHistoryItem(item("d", 0, 4));
    // With a type, only items of that type go: "d" has type 4, while "c" has the default type 1
    // and stays. Without an argument the whole list goes.
    contact->resetRetryHistoryItems(4);
    EXPECT_EQ(ids(contact->getRetryHistoryItemsCopy()), std::vector<std::string>{"c"});
    contact->resetRetryHistoryItems();
    EXPECT_EQ(contact->getRetryHistoryItemsCopy(), nullptr);
}

TEST_F(ContactDelivery, RetryTakesEverythingWhenNoInboxIsFull) {
    contact->addRetryHistoryItem(item("a", 30));
    contact->addRetryHistoryItem(item("b", 10));
    contact->addRetryHistoryItem(item("c", 20));
    // The items are handed out by time, although the list holds them by id: times 30, 10 and 20
    // for a, b and c give b, c, a.
    EXPECT_EQ(ids(contact->getRetryHistoryItems()), (std::vector<std::string>{"b", "c", "a"}));
    // Taking the items also removes them, so a second call has nothing to give and returns null.
    EXPECT_EQ(contact->getRetryHistoryItemsCopy(), nullptr);
    EXPECT_EQ(contact->getRetryHistoryItems(), nullptr);
}

TEST_F(ContactDelivery, RetryTakesEverythingFromAnOnlineContactWithAFullInbox) {
    contact->disableVoiceInbox();
    contact->setStatus(ContactStatusOnline);
    auto voice = item("a", 5);
    voice->inbox = InboxFullVoice;
    contact->addRetryHistoryItem(voice);
    // Being online overrides the full inbox: the item is taken although the voice inbox is full
    // and the item is marked for it.
    EXPECT_EQ(ids(contact->getRetryHistoryItems()), std::vector<std::string>{"a"});
    EXPECT_EQ(contact->historyItemsRetry(), nullptr);
}

TEST_F(ContactDelivery, RetryOnStandbyWithFullInboxKeepsHeldItems) {
    contact->disableVoiceInbox();
    contact->setStatus(ContactStatusStandby);
    auto held = item("b", 1);
    held->inbox = InboxFullVoice;
    contact->addRetryHistoryItem(item("a", 30));
    contact->addRetryHistoryItem(held);
    contact->addRetryHistoryItem(item("c", 20));
    // On standby the item marked for the full voice inbox is held back. With time 1 it would have
    // come first; the others leave in time order, 20 before 30.
    EXPECT_EQ(ids(contact->getRetryHistoryItems()), (std::vector<std::string>{"c", "a"}));
    EXPECT_EQ(ids(contact->getRetryHistoryItemsCopy()), std::vector<std::string>{"b"});
    // Only the held item is left, and the result is null, not an empty list.
    EXPECT_EQ(contact->getRetryHistoryItems(), nullptr);
}

TEST_F(ContactDelivery, OfflineImageLimit) {
    const int image = 32;
    auto pendingImage = [&](const std::string& id) {
        auto result = item(id, 0, image);
        result->pendingOffline = true;
        return result;
    };
    EXPECT_TRUE(contact->testOutgoingOfflineImageCountLess(image, 2));
    contact->addRetryHistoryItem(pendingImage("a"));
    contact->addRetryHistoryItem(item("b", 0, image));
    // Only items of the given type that are also pending offline count. "a" does and "b" doesn't,
    // so the count is 1, below 2; adding "c" makes it 2, which is no longer less.
    EXPECT_TRUE(contact->testOutgoingOfflineImageCountLess(image, 2));
    contact->addRetryHistoryItem(pendingImage("c"));
    EXPECT_FALSE(contact->testOutgoingOfflineImageCountLess(image, 2));
    EXPECT_TRUE(contact->testOutgoingOfflineImageCountLess(4, 2));
    EXPECT_FALSE(contact->testOutgoingOfflineImageCountLess(image, 0));
}

TEST_F(ContactDelivery, PendingList) {
    auto a = item("a");
    a->pendingSend = true;
    auto b = item("b", 0, 4);
    b->pendingSend = true;
    auto c = item("c", 0, 4);
    EXPECT_EQ(contact->getPendingHistoryItemCount(nullptr), 0);
    EXPECT_TRUE(contact->addPendingHistoryItem(a));
    // The argument names an item to leave out of the count. With only "a" held the answer is 0;
    // later, with three held, leaving out "b" gives 2, and "z", which isn't held, gives 3.
    EXPECT_EQ(contact->getPendingHistoryItemCount(a), 0);
    EXPECT_FALSE(contact->addPendingHistoryItem(item("a")));
    EXPECT_FALSE(contact->addPendingHistoryItem(nullptr));
    EXPECT_TRUE(contact->addPendingHistoryItem(c));
    EXPECT_TRUE(contact->addPendingHistoryItem(b));
    EXPECT_EQ(ids(contact->getPendingHistoryItemsCopy()),
              (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(contact->getPendingHistoryItemCount(nullptr), 3);
    EXPECT_EQ(contact->getPendingHistoryItemCount(b), 2);
    EXPECT_EQ(contact->getPendingHistoryItemCount(item("z")), 3);
    // Without an argument only items waiting to be sent count: "a" and "b", but not "c". By type
    // the same rule holds: "b" and "c" both have type 4, yet only "b" counts.
    EXPECT_EQ(contact->getPendingHistoryItemCount(), 2);
    EXPECT_EQ(contact->getPendingHistoryItemCountForType(4), 1);

    EXPECT_TRUE(contact->removePendingHistoryItem(item("b")));
    EXPECT_FALSE(contact->removePendingHistoryItem(item("b")));
    // The return value tells whether anything was dropped: "a" and "c" were still held, and the
    // second call finds an empty list.
    EXPECT_TRUE(contact->resetPendingHistoryItems());
    EXPECT_FALSE(contact->resetPendingHistoryItems());
    EXPECT_EQ(ids(contact->getPendingHistoryItemsCopy()), std::vector<std::string>{});
}

TEST_F(ContactDelivery, InboxBits) {
    // Ties one inbox's disable call and enabled query to its bit, so the loop can check all the
    // inboxes alike.
    struct Row {
        void (Contact::*disable)();
        bool (Contact::*enabled)() const;
        int bit;
    };
    const Row rows[] = {
        {&Contact::disableVoiceInbox, &Contact::isVoiceInboxEnabled, 0x1},
        {&Contact::disableAlertInbox, &Contact::isAlertInboxEnabled, 0x2},
        {&Contact::disableImageInbox, &Contact::isImageInboxEnabled, 0x4},
        {&Contact::disableDefaultInbox, &Contact::isDefaultInboxEnabled, 0x8},
        {&Contact::disableLocationInbox, &Contact::isLocationInboxEnabled, 0x10},
    };
    int all = 0;
    for (const Row& row : rows) {
        EXPECT_TRUE((contact.get()->*row.enabled)());
        (contact.get()->*row.disable)();
        EXPECT_FALSE((contact.get()->*row.enabled)());
        // The bits add up over the rows: 1, 3, 7, 15, 31. Disabling one inbox must leave the bits
        // set before it alone.
        all |= row.bit;
        EXPECT_EQ(contact->inboxFull(), all);
    }
    contact->resetInboxFull();
    EXPECT_EQ(contact->inboxFull(), 0);
}

TEST_F(ContactDelivery, TunnelSwitchCountsAndNeverGoesNegative) {
    contact->disableTunnel(true);
    contact->disableTunnel(true);
    contact->disableTunnel(false);
    // Disabling is counted: two disables and one enable leave one in force, so the tunnel stays
    // off until the second enable.
    EXPECT_FALSE(contact->isTunnelEnabled());
    contact->disableTunnel(false);
    EXPECT_TRUE(contact->isTunnelEnabled());
    contact->disableTunnel(false);
    contact->disableTunnel(false);
    EXPECT_TRUE(contact->isTunnelEnabled());
    // Surplus enables must not be stored. Had the two calls above taken the count to -2, this
    // disable would only reach -1 and the tunnel would stay on.
    contact->disableTunnel(true);
    EXPECT_FALSE(contact->isTunnelEnabled());
}

TEST_F(ContactDelivery, ReplyWindowOnTheManualClock) {
    // The clock has to be set by hand before sending, so that the stored time can equal the
    // current time exactly.
    kit::Clock::useManualTime(1800000000);
    EXPECT_FALSE(contact->isReplying());
    contact->onSending();
    EXPECT_EQ(contact->lastOutgoingMessageTimestamp(), kit::Clock::nowSinceReferenceDate());
    kit::Clock::advance(59);
    EXPECT_TRUE(contact->isReplying());
    // 59 seconds after sending the contact still counts as replying; at 59 + 2 = 61 it doesn't.
    kit::Clock::advance(2);
    EXPECT_FALSE(contact->isReplying());
    contact->onReceiving();
    kit::Clock::advance(3600);
    EXPECT_TRUE(contact->isReplying());  // the contact spoke last
}

TEST_F(ContactDelivery, CopyStateHandsOverIndependentLists) {
    contact->incPendingMessagesCount(item("u"), nullptr, true);
    // Ends the new state of "u" but leaves it unread, so the target must receive it in one list
    // and not in the other.
    contact->resetNewPendingMessagesCount();
    contact->addRetryHistoryItem(item("r"));
    contact->addPendingHistoryItem(item("p"));
    contact->setLastIncomingMessageTimestamp(5);
    contact->setImageSupport(2);
    auto target = Contact::initWithName("bob", ContactTypeUser);
    EXPECT_FALSE(contact->copyState(target));

    EXPECT_EQ(ids(target->getAllPendingMessagesCopy()), std::vector<std::string>{"u"});
    EXPECT_EQ(target->pendingMessagesNew(), nullptr);  // empty new list copies as none
    EXPECT_EQ(ids(target->getRetryHistoryItemsCopy()), std::vector<std::string>{"r"});
    EXPECT_EQ(ids(target->getPendingHistoryItemsCopy()), std::vector<std::string>{"p"});
    EXPECT_EQ(target->lastIncomingMessageTimestamp(), 5);
    EXPECT_EQ(target->imageSupport(), 2);

    // A change to the target must not show in the source, which would happen if copyState handed
    // over the list itself.
    target->addRetryHistoryItem(item("s"));
    EXPECT_EQ(ids(contact->getRetryHistoryItemsCopy()), std::vector<std::string>{"r"});
}

// Lists are changed from several threads while their state moves to a new object;
// no lock order may deadlock and no item may be lost.
TEST_F(ContactDelivery, ListsStayWholeUnderConcurrentUse) {
    auto target = Contact::initWithName("bob", ContactTypeUser);
    constexpr int kItems = 200;
    std::thread adder([&] {
        for (int i = 0; i < kItems; ++i) {
            contact->addRetryHistoryItem(item("r" + std::to_string(i)));
            contact->incPendingMessagesCount(item("u" + std::to_string(i)), nullptr, true);
        }
    });
    // Copies into the same target while the lists are still growing, so a copy may catch any part
    // of them.
    std::thread copier([&] {
        for (int i = 0; i < kItems; ++i) contact->copyState(target);
    });
    // The results are not checked here; the thread only adds reads that compete with the other
    // two.
    std::thread reader([&] {
        for (int i = 0; i < kItems; ++i) {
            contact->getNewPendingMessagesCount();
            contact->isRetryHistoryItem(item("r1"));
        }
    });
    adder.join();
    copier.join();
    reader.join();
    // All ids are distinct, so exactly 200 retry items must remain; a smaller number means that an
    // addition was lost.
    EXPECT_EQ(contact->getRetryHistoryItemsCopy()->size(), kItems);
    EXPECT_EQ(contact->getNewPendingMessagesCount(), kItems);
    // Earlier copies may have been partial. This one runs after the joins and must bring the
    // target up to the full 200.
    contact->copyState(target);
    EXPECT_EQ(target->getAllPendingMessagesCopy()->size(), kItems);
}

}  // namespace
}  // namespace tovik
