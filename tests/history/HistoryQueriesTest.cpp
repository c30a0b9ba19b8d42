/*
 * Checks what a History's queries, lookups and updates give for a small list of entries built by
 * hand. ListedHistory puts entries straight into the store's sorted list, so a test can query at
 * once, without loading or waiting. Lookups hand back the very entries that were listed, which
 * lets tests compare pointers and see what a call changed in them. Contacts and votes belong to
 * the shared client and not to the store, so they outlive a test's store.
 */
#include <gtest/gtest.h>

#include "HistoryOpsSupport.h"
#include "contacts/ChannelUser.h"
#include "history/HistoryEvents.h"
#include "history/HistoryItemAudioIn.h"
#include "history/HistoryItemLocation.h"
#include "history/VoteList.h"

namespace tovik {
namespace {

using test::alertAt;
using test::pictureEntry;

// A store whose list holds the entries, in time order, without a pump.
struct ListedHistory {
    std::shared_ptr<History> history = std::make_shared<History>(test::historyBase(), std::string("q"), std::string(),
                                                                 false, true);
    // May be called repeatedly and in any time order, since each entry is inserted at its sorted
    // place.
    void list(const std::vector<std::shared_ptr<HistoryItem>>& entries) {
        for (const auto& entry : entries) history->items().insertSorted(entry, HistoryItem::getCompareBlockTime());
    }
};

TEST(HistoryQuerySnapshots, CountsBelowOneGiveNothingAndLargeCountsEverything) {
    ListedHistory store;
    auto pal = User::initWithName(std::string("pal"));
    store.list({alertAt(1, 'A'), alertAt(2, 'B'), pictureEntry("other", "g", 3)});
    // A count of 0 gives a null snapshot, not an empty one, so callers have to check before
    // reading total().
    EXPECT_EQ(store.history->getMessages(pal, 0), nullptr);
    EXPECT_EQ(store.history->getMessagesByType(HistoryItemKindAlert, 0), nullptr);
    auto all = store.history->getMessages(pal, 50);
    EXPECT_EQ(all->total(), 2);
    // Index 0 is the newest match: B at time 2 comes before A at time 1.
    EXPECT_EQ(all->items()->getAtIndex(0)->itemId(), std::string(32, 'B'));
    auto newest = store.history->getMessages(nullptr, 1);
    // total() counts every match and only items() is cut to the count, hence 3 and 1. A null
    // contact matches all entries.
    EXPECT_EQ(newest->total(), 3);
    EXPECT_EQ(newest->items()->size(), 1);
}

TEST(HistoryQuerySnapshots, ByTypeExaminesAtMostCountEntriesAndSomeCodesMatchNothing) {
    ListedHistory store;
    auto voice = std::make_shared<HistoryItemAudioIn>();
    voice->setTimestamp(1);
    voice->setItemId(History::generateId());
    store.list({voice, test::voiceAt(2, History::generateId(), 1), alertAt(3, 'A')});
    struct Case {
        int32_t type;
        int count, total;
    };
    // Here the count limits the entries looked at, newest first, and so the total as well. Type 1
    // finds two entries with a count of 10, but one with a count of 2, as the newest of those two
    // is the alert. A type that matches nothing still gives a snapshot, with total 0.
    for (const Case& c : {Case{1, 10, 2}, Case{2, 10, 2}, Case{1, 2, 1}, Case{4, 1, 1}, Case{64, 10, 0},
                          Case{128, 10, 0}, Case{0x10000, 10, 0}, Case{0x20000, 10, 0}})
        EXPECT_EQ(store.history->getMessagesByType(c.type, c.count)->total(), c.total) << c.type << "/" << c.count;
}

TEST(HistoryQueryPictures, UndeliveredMeansFailedOrNoFlagsWithAtMostNineRetries) {
    ListedHistory store;
    struct Case {
        int32_t flags, retries;
        bool undelivered;
    };
    // The limit lies between 9 and 10 retries for an entry without flags. The first and fourth
    // rows qualify, which makes the total of 2 below.
    const Case cases[] = {{0, 9, true}, {0, 10, false}, {0x1, 0, false}, {0x200, 3, true}, {0x8000, 0, false}};
    int time = 1;
    for (const Case& c : cases) {
        store.list({pictureEntry("pal", "g" + std::to_string(time), time, c.flags, c.retries)});
        ++time;
    }
    auto snapshot = store.history->getUndeliveredMediaSnapshot();
    EXPECT_EQ(snapshot->total(), 2);
}

TEST(HistoryQueryPictures, PicturesOfContactsNoLongerListedAreGivenUp) {
    ListedHistory store;
    // Goes into the client's contact list, so "gone" must stay a name that nothing adds there.
    auto pal = test::listedUser("pal");
    auto gone = pictureEntry("gone", "g1", 1);
    auto kept = pictureEntry("pal", "g2", 2);
    store.list({gone, kept});
    EXPECT_EQ(store.history->getUndeliveredImageMessageCountFor(pal), 1);
    EXPECT_EQ(gone->retries(), 0);  // a contact argument gives nothing up
    // Without a contact the query also writes: it sets the retries of an unlisted contact's
    // picture to 10, the first count that no longer passes as undelivered.
    auto all = store.history->getUndeliveredMediaMessagesFor(nullptr);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->messageGuid(), "g2");
    EXPECT_EQ(gone->retries(), 10);
}

TEST(HistoryQueryLookups, ByIdVidGuidServerIdAndExactTime) {
    ListedHistory store;
    auto picture = pictureEntry("pal", "G1", 5);
    picture->setVid("v1");
    auto alert = alertAt(6, 'A');
    alert->setServerId(std::string("s1"));
    auto location = HistoryItemLocation::initWithTimestamp(7, true, std::string("pal"), false, nullptr, 1, 2,
                                                           std::nullopt, 3);
    location->setServerId(std::string("s2"));
    store.list({picture, alert, location});
    auto& h = *store.history;
    EXPECT_EQ(h.getHistoryItemUsingId(alert->itemId()), alert);
    EXPECT_EQ(h.getHistoryItemUsingId(std::nullopt), nullptr);
    EXPECT_EQ(h.getHistoryItemUsingVid(std::string("v1")), picture);
    EXPECT_EQ(h.getMediaMessageUsingGuid(std::string("G1")), picture);
    // With a contact given, both guid and contact name match regardless of case: "g1" and "PAL"
    // find the entry stored as "G1" and "pal".
    EXPECT_EQ(h.getMediaMessageUsingGuid(std::string("g1"), User::initWithName(std::string("PAL"))), picture);
    EXPECT_EQ(h.findUserAlertMessageByServerId(std::string("pal"), std::string("s1"), false), alert);
    EXPECT_EQ(h.findChannelAlertMessageByServerId(std::string("pal"), std::string("s1"), true), nullptr);
    EXPECT_EQ(h.findLocationMessageByServerId(std::string("pal"), std::string("s2"), false), location);
    EXPECT_EQ(h.findMessage(alert->itemId(), 6), alert);
    // The id alone is not enough; the time must be equal too, so 6.5 misses the entry at 6.
    EXPECT_EQ(h.findMessage(alert->itemId(), 6.5), nullptr);
    EXPECT_EQ(h.findMessage(std::string(32, 'Z'), 6), nullptr);
    EXPECT_EQ(h.findMessage(std::string(), 6), nullptr);
}

TEST(HistoryQueryVotes, AReportForAVidWithoutEntryGoesIntoTheVoteList) {
    ListedHistory store;
    auto& votes = Tovik::getClient()->getVoteList();
    // False means that no entry has this vid, though the report is not lost: its 3 likes and the
    // "like" are kept in the vote list.
    EXPECT_FALSE(store.history->updateHistoryItemVoteActivity(std::string("vx"), 3, 1, 9, "like"));
    auto record = votes->get("vx");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->likeCount(), 3);
    EXPECT_EQ(record->voteState(), VoteListEntry::VoteLike);
    auto picture = pictureEntry("room", "g", 1);
    picture->setVid("vp");
    picture->setVoteState(2);
    store.list({picture});
    // With an entry present the counts go into it, and "ignore" leaves the user's own vote at 2
    // while the likes become 5.
    EXPECT_TRUE(store.history->updateHistoryItemVoteActivity(std::string("vp"), 5, 6, 7, "ignore"));
    EXPECT_EQ(picture->voteLikes(), 5);
    EXPECT_EQ(picture->voteState(), 2);
}

TEST(HistoryQueryUpdates, ReadFlagsAndDeletionOfThisVeryEntry) {
    ListedHistory store;
    auto alert = alertAt(1, 'A');
    store.list({alert});
    // Setting the value it already has returns false and queues no update, so nothing is written
    // for it.
    EXPECT_FALSE(store.history->setMessageHistoryItemRead(alert, alert->read()));
    EXPECT_TRUE(store.history->updateItems().empty());
    EXPECT_TRUE(store.history->setMessageRead(alert->itemId(), !alert->read()));
    // An equal entry, with the same id and time but another object, is refused: deletion goes by
    // identity.
    EXPECT_FALSE(store.history->deleteMessage(alertAt(1, 'A')));
    EXPECT_TRUE(store.history->deleteMessage(alert));
    EXPECT_TRUE(store.history->items().empty());
}

TEST(HistoryQueryPictures, TheUsersNewestPictureIsLastUnlessAVoiceMessageFollows) {
    ListedHistory store;
    auto room = Channel::initWithName(std::string("room"));
    auto older = pictureEntry("room", "g1", 1);
    auto newer = pictureEntry("room", "g2", 2);
    // Stored with a capital and looked up as "poster" below, so the author's name is compared
    // regardless of case.
    for (const auto& p : {older, newer}) p->setAuthor(ChannelUser::initWithName(std::string("Poster")));
    store.list({older, newer});
    EXPECT_EQ(store.history->getChannelImageMessageIfLast(room, "poster"), newer);
    auto voice = std::make_shared<HistoryItemAudioIn>();
    voice->setTimestamp(3);
    voice->setItemId(History::generateId());
    voice->setAuthor(ChannelUser::initWithName(std::string("poster")));
    voice->setFrom(std::string("room"));
    store.list({voice});
    // Makes sure the voice message counts as the room's. Otherwise the lookup could pass over it,
    // and a failure below would point to the wrong cause.
    ASSERT_TRUE(voice->matchContact(room));
    EXPECT_EQ(store.history->getChannelImageMessageIfLast(room, "poster"), nullptr);
}

}  // namespace
}  // namespace tovik
