/*
 * Calls the add members of the history store and checks the entries they leave behind. The first
 * tests use a bare History and read the new entry straight from its storeItems() queue. The
 * picture tests use test::ActiveHistory, where entries move from that queue into the filed items
 * in their own time, so checks on filed state poll with test::eventually. What is tested is which
 * input is refused, what an accepted entry carries, and how adding or deleting a picture affects
 * votes, pending counts and files in the media folder.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "HistoryOpsSupport.h"
#include "contacts/ChannelUser.h"
#include "history/HistoryItemChannelAction.h"
#include "history/HistoryItemConversationAction.h"
#include "history/HistoryItemLocation.h"
#include "history/VoteList.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;
using Adder = std::function<void(History&, const std::optional<std::string>& channel)>;

// The name "mod" is what the incoming rows below expect as the entry's author.
std::shared_ptr<ChannelUser> actor() { return ChannelUser::initWithName(std::string("mod")); }

// Answers null unless exactly one entry is queued, so a missing entry and a doubled one both fail
// the caller's ASSERT.
std::shared_ptr<HistoryItem> queuedOne(History& history) {
    auto queued = history.storeItems().queue();
    return queued.size() == 1 ? queued.front() : nullptr;
}

// Runs the same checks over each pair of In and Out members; a row differs only in kind, direction
// and the call itself. An incoming entry must name the passed actor as author, an outgoing one the
// active account.
TEST(HistoryAddModeration, EachMemberGuardsSetsDirectionAuthorReadAndId) {
    // Must come before the adds: outgoing entries take their author "me" from this account.
    test::activateStoredAccount(std::make_shared<AccountEntry>("me", std::string(), false));
    struct Case {
        const char* name;
        int32_t kind;
        bool incoming;
        Adder add;
    };
    // The lambdas in the table capture these by reference, so they have to outlive the loop that
    // calls them.
    const std::optional<std::string> text("t"), who("x");
    const Case cases[] = {
        {"addBlockIn", HistoryItemKindBlock, true, [&](History& h, auto c) { h.addBlockIn(text, c, actor(), who, 60); }},
        {"addBlockOut", HistoryItemKindBlock, false, [&](History& h, auto c) { h.addBlockOut(text, c, who, 60); }},
        {"addUnblockIn", HistoryItemKindUnblock, true, [&](History& h, auto c) { h.addUnblockIn(text, c, actor(), who); }},
        {"addUnblockOut", HistoryItemKindUnblock, false, [&](History& h, auto c) { h.addUnblockOut(text, c, who); }},
        {"addMuteIn", HistoryItemKindMute, true, [&](History& h, auto c) { h.addMuteIn(text, c, actor(), who, 5); }},
        {"addMuteOut", HistoryItemKindMute, false, [&](History& h, auto c) { h.addMuteOut(text, c, who, 5); }},
        {"addUnMuteIn", HistoryItemKindUnMute, true, [&](History& h, auto c) { h.addUnMuteIn(text, c, actor(), who); }},
        {"addUnMuteOut", HistoryItemKindUnMute, false, [&](History& h, auto c) { h.addUnMuteOut(text, c, who); }},
        {"addKickedIn", HistoryItemKindKick, true, [&](History& h, auto c) { h.addKickedIn(text, c, actor(), who); }},
        {"addKickedOut", HistoryItemKindKick, false, [&](History& h, auto c) { h.addKickedOut(text, c, who); }},
        {"addAddModeratorIn", HistoryItemKindAddModerator, true,
         [&](History& h, auto c) { h.addAddModeratorIn(text, c, actor(), who); }},
        {"addAddModeratorOut", HistoryItemKindAddModerator, false,
         [&](History& h, auto c) { h.addAddModeratorOut(text, c, who); }},
        {"addRemoveModeratorIn", HistoryItemKindRemoveModerator, true,
         [&](History& h, auto c) { h.addRemoveModeratorIn(text, c, actor(), who); }},
        {"addRemoveModeratorOut", HistoryItemKindRemoveModerator, false,
         [&](History& h, auto c) { h.addRemoveModeratorOut(text, c, who); }},
        {"addAddTrustedIn", HistoryItemKindAddTrust, true,
         [&](History& h, auto c) { h.addAddTrustedIn(text, c, actor(), who); }},
        {"addAddTrustedOut", HistoryItemKindAddTrust, false, [&](History& h, auto c) { h.addAddTrustedOut(text, c, who); }},
        {"addRemoveTrustIn", HistoryItemKindRemoveTrust, true,
         [&](History& h, auto c) { h.addRemoveTrustIn(text, c, actor(), who); }},
        {"addRemoveTrustOut", HistoryItemKindRemoveTrust, false,
         [&](History& h, auto c) { h.addRemoveTrustOut(text, c, who); }},
        {"addAddAdminIn", HistoryItemKindAddAdmin, true, [&](History& h, auto c) { h.addAddAdminIn(text, c, actor(), who); }},
        {"addAddAdminOut", HistoryItemKindAddAdmin, false, [&](History& h, auto c) { h.addAddAdminOut(text, c, who); }},
        {"addRemoveAdminIn", HistoryItemKindRemoveAdmin, true,
         [&](History& h, auto c) { h.addRemoveAdminIn(text, c, actor(), who); }},
        {"addRemoveAdminOut", HistoryItemKindRemoveAdmin, false,
         [&](History& h, auto c) { h.addRemoveAdminOut(text, c, who); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        History store;
        // An empty channel name and no channel name are both refused without queuing anything.
        // This is checked before the valid add, because queuedOne() needs that add's entry to be
        // the only one in the queue.
        c.add(store, std::string());
        c.add(store, std::nullopt);
        EXPECT_TRUE(store.storeItems().empty());
        c.add(store, std::string("room"));
        // The cast also checks the concrete class. A null from queuedOne() stays null here, so the
        // ASSERT stops the test before the entry is dereferenced.
        auto entry = std::dynamic_pointer_cast<HistoryItemChannelAction>(queuedOne(store));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->type(), c.kind);
        // Direction is stored as a number: 1 for incoming, 0 for outgoing.
        EXPECT_EQ(entry->direction(), c.incoming ? 1 : 0);
        EXPECT_EQ(entry->author()->name(), c.incoming ? "mod" : "me");
        EXPECT_EQ(entry->channelName(), "room");
        EXPECT_TRUE(entry->read());
        EXPECT_EQ(entry->itemId()->size(), 32u);
        // The affected user, "x" in each row, is read from the database form of the entry.
        EXPECT_EQ(entry->serializeDb().channelUser, "x");
    }
}

TEST(HistoryAddConversation, AnInvitationWithoutTimeIsStampedNow) {
    // With the clock under manual control, the time stamped during the add and the later
    // datestamp() call give the same value and can be compared exactly.
    kit::Clock::useManualTime(5000);
    History store;
    store.addConversationInviteIn(std::string("c1"), std::string("a, b"), actor(), std::nullopt);
    // A time that is passed in is kept as it is: 1234, although the clock stands at 5000.
    store.addConversationInviteIn(std::string("c1"), std::string("a"), actor(), 1234.0);
    auto queued = store.storeItems().queue();
    // An ASSERT, since the lines below index both entries.
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0]->getTimestamp(), History::datestamp());
    EXPECT_EQ(queued[1]->getTimestamp(), 1234.0);
}

TEST(HistoryAddMessages, AlertsAndLocationsNeedAContact) {
    History store;
    // Without a user or a channel both calls answer null, and the queue stays empty.
    EXPECT_EQ(store.addAlertOut(std::string("hi"), nullptr, 0, false, std::nullopt, 0, nullptr, 0, false), nullptr);
    EXPECT_EQ(store.addLocationIn(1, std::string("s"), nullptr, nullptr, 1, 2, std::nullopt, 3), nullptr);
    EXPECT_TRUE(store.storeItems().empty());
    auto room = Channel::initWithName(std::string("room"));
    auto alert = store.addAlertIn(std::string("hi"), room, 10, std::string("srv"), std::nullopt, 0, actor(), 2);
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->contactChannel());
    EXPECT_EQ(alert->getServerId(), "srv");
    auto location = store.addLocationIn(10, std::string("s2"), room, actor(), 1, 2, std::nullopt, 3);
    ASSERT_TRUE(location);
    // Unlike the moderation entries above, an incoming location starts unread.
    EXPECT_FALSE(location->read());
}

// Follows one guid through its life: added, repeated while it may still be queued, and repeated
// after filing. Only the first add may change the vote list, the pending count and the number of
// stored pictures.
TEST(HistoryAddPictures, APictureTakesItsVoteAndIsNeverStoredTwice) {
    test::ActiveHistory open("pics");
    auto pal = test::listedUser("pal");
    auto& votes = Tovik::getClient()->getVoteList();
    // The vote has to be listed before the picture arrives. The add finds it through the message's
    // vid "v1" and takes it off the list, so the later lookup answers null.
    votes->insert(VoteListEntry::initWithVid("v1"));
    auto message = test::pictureFor(pal, "g1", 100);
    message->setVid("v1");
    // The pending count is compared with this starting value, so the test doesn't depend on the
    // user beginning at zero.
    const int pendingBefore = pal->getPendingMessagesCount();
    auto id = open.history->addImageMessageIn(message);
    ASSERT_TRUE(id);
    EXPECT_EQ(votes->get("v1"), nullptr);
    EXPECT_EQ(pal->getPendingMessagesCount(), pendingBefore + 1);
    // Still queued or filed, the same guid is refused either way.
    EXPECT_EQ(open.history->addImageMessageIn(test::pictureFor(pal, "g1", 101)), std::nullopt);
    open.history->addImageMessageOut(test::pictureFor(pal, "g1", 102), false);
    // Lets the queue empty, so that the next add meets the guid as a filed entry and no longer as
    // a queued one.
    test::eventually([&] { return open.history->storeItems().empty(); });
    EXPECT_EQ(open.history->addImageMessageIn(test::pictureFor(pal, "g1", 103)), std::nullopt);
    EXPECT_EQ(pal->getPendingMessagesCount(), pendingBefore + 1);
    // Four adds used guid "g1", at times 100 to 103 and once as outgoing; only the first is
    // stored.
    EXPECT_EQ(open.history->getMessagesByType(HistoryItemKindImage, 100)->total(), 1);
}

TEST(HistoryAddPictures, APictureChangedWhileItsEntryWaitsToBeFiledIsFiledAsItIsNow) {
    test::ActiveHistory open("pics", false);  // not loaded: nothing is filed yet
    auto pal = test::listedUser("pal");
    auto message = test::pictureFor(pal, "g2", 100);
    ASSERT_TRUE(open.history->addImageMessageIn(message));
    // The message is changed after its add but before load(), while the entry still waits. Filing
    // must pick up these values, not those the message had when it was added.
    message->updateFlags(IF_THUMBNAIL_DOWNLOADED | IF_IMAGE_DOWNLOAD_FAILED);
    message->setRetries(2);
    EXPECT_FALSE(open.history->updateMediaItemFlags(*message)) << "no mirror finds an entry still waiting";
    open.load();
    // Filing follows load() with a delay, so the entry is polled for.
    ASSERT_TRUE(test::eventually([&] { return open.history->getMediaMessageUsingGuid("g2") != nullptr; }));
    const auto entry = open.history->getMediaMessageUsingGuid("g2");
    EXPECT_EQ(entry->flags(), IF_THUMBNAIL_DOWNLOADED | IF_IMAGE_DOWNLOAD_FAILED);
    EXPECT_EQ(entry->retries(), 2);
}

// The new picture's own two files count towards the limit: 1998 + 2 = 2000 leaves everything in
// place, while 1999 + 2 = 2001 prunes.
TEST(HistoryAddPictures, TheMediaFolderIsPrunedOnlyAboveTwoThousandFiles) {
    struct Case {
        int filesBefore;
        bool pruned;
    };
    for (const Case& c : {Case{1998, false}, Case{1999, true}, Case{2000, true}}) {
        SCOPED_TRACE(c.filesBefore);
        test::ActiveHistory open("prune" + std::to_string(c.filesBefore));
        auto pal = test::listedUser("pal");
        std::vector<std::shared_ptr<HistoryItem>> old;
        for (int i = 0; i < 12; ++i) old.push_back(test::pictureEntry("pal", "old" + std::to_string(i), 10 + i));
        // The old entries are filed before the folder is filled, so only the add of "fresh" meets
        // a folder near the limit.
        open.file(old);
        fs::create_directories(open.mediaFolder());
        for (int i = 0; i < c.filesBefore; ++i) test::touch(fs::path(open.mediaFolder()) / ("f" + std::to_string(i)));
        // The picture flow writes the new picture's two files before it adds the entry.
        auto message = test::pictureFor(pal, "fresh", 500);
        test::touch(*message->getImagePath());
        test::touch(*message->getThumbnailPath());
        open.history->addImageMessageOut(message, false);
        int oldLeft = 0;
        // Adds 1 for each entry whose guid starts with "old"; the new picture is not counted.
        for (const auto& entry : open.history->items().queue())
            oldLeft += std::static_pointer_cast<HistoryItemMedia>(entry)->mediaGuid().starts_with("old");
        // Pruning takes ten of the twelve old entries and leaves two, even when the limit is
        // passed by a single file.
        EXPECT_EQ(oldLeft, c.pruned ? 2 : 12);
        // Ends this row's store before the next row opens its own.
        open.stopAndWait();
    }
}

TEST(HistoryAddPictures, AFileThatCannotBeDeletedIsReportedAndTheEntryStillGoes) {
    // Permissions are what makes the deletion fail; they do not bind the superuser.
    if (geteuid() == 0) GTEST_SKIP() << "runs as root: no deletion can be refused";
    test::ActiveHistory open("stuck");
    auto entry = test::pictureEntry("pal", "stuck", 10);
    open.file({entry});
    // A folder in the picture's place that cannot be removed: its parent is read-only.
    const fs::path blocker = *entry->im()->getImagePath();
    // Without write permission on "inside", the file in it cannot be unlinked, so the whole folder
    // resists removal.
    fs::create_directories(blocker / "inside");
    test::touch(blocker / "inside" / "file");
    fs::permissions(blocker / "inside", fs::perms::owner_read | fs::perms::owner_exec);
    // Has to exist before the deletion in order to catch its log line.
    kit::log::Capture capture;
    EXPECT_TRUE(open.history->deleteMessage(entry));
    // Gives the permissions back, so that the folder can be removed later.
    fs::permissions(blocker / "inside", fs::perms::owner_all);
    EXPECT_EQ(open.history->getMediaMessageUsingGuid(std::string("stuck")), nullptr);
    EXPECT_TRUE(capture.contains("Error deleting an item [ " + blocker.string() + " ]"));
}

}  // namespace
}  // namespace tovik
