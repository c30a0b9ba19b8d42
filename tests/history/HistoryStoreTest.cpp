/*
 * Drives a history store through its life on real files: naming its folder, storing queued entries
 * in cycles, answering queries, keeping voice data in a ring file, and stopping, clearing or
 * failing to open. After queueing entries a test waits for the delegate's change before it looks
 * at the list in memory, because the pump works on a thread of its own. What reached the disk is
 * checked by stopping the store and loading another from the same folder; the stop must finish
 * first, as it stores what is still queued and closes the files. Tests that store entries use
 * different user names, which keeps their folders apart.
 */
#include "history/History.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "HeldDatabase.h"
#include "HistoryStoreSupport.h"
#include "RingFileSupport.h"
#include "contacts/User.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "signin/AccountManager.h"
#include "history/HistoryDataStorage.h"
#include "history/HistoryEvents.h"
#include "history/HistoryItemAlert.h"
#include "history/HistoryPumpThread.h"
#include "kit/clock/Clock.h"

namespace tovik {
namespace {

using test::alertAt;
using test::OpenHistory;
using test::voiceAt;
namespace fs = std::filesystem;

// A history id of 32 characters, as stored rows keep them.
std::string rowId(const std::string& name) { return name + std::string(32 - name.size(), '_'); }

// An entry without an id stays in the result as an empty name, so the number of entries is still
// right.
std::vector<std::string> idsOf(const HistoryDelegate::Items& items) {
    std::vector<std::string> ids;
    for (const auto& item : items) ids.push_back(item->itemId().value_or(""));
    return ids;
}

// Loads a fresh store from the user's files, so the answer comes from disk and not from the memory
// of an earlier store. The earlier one has to be stopped by then. This one is stopped as well,
// which leaves the folder free for the next.
std::vector<std::string> storedIds(const std::string& user) {
    OpenHistory reopened(user);
    std::vector<std::string> ids;
    for (const auto& item : reopened.history->items().queue()) ids.push_back(item->itemId().value_or(""));
    reopened.stopAndWait();
    return ids;
}

TEST(HistoryStoreFolders, NamesPathsAndSizes) {
    // Upper and lower case give the same folder, and a missing second name counts as an empty one.
    EXPECT_EQ(History::createUsernameHash(std::string("Alice"), std::string()),
              History::createUsernameHash(std::string("alice"), std::nullopt));
    // The hashed text is both names in lower case, joined by a line break.
    EXPECT_EQ(History::createUsernameHash(std::string("alice"), std::string("Work")),
              StringHelper::md5hex("alice\nwork"));
    // Without a user name there is no hash, even when the second name is given.
    EXPECT_EQ(History::createUsernameHash(std::string(), std::string("Work")), "");

    History store(std::string("/base"), std::string("Alice"), std::string(), false, false);
    EXPECT_EQ(store.storagePath(), "/base/" + StringHelper::md5hex("alice") + "/");
    // The name matches in any case, but a differing flag makes it another user: this store was
    // built with false.
    EXPECT_TRUE(store.isSameUser(std::string("ALICE"), std::string(), false));
    EXPECT_FALSE(store.isSameUser(std::string("alice"), std::string(), true));
    EXPECT_EQ(History(std::string("/base"), std::string(), std::nullopt, false, false).storagePath(), std::nullopt);

    AccountEntry account("Alice", "Work", false);
    // Unlike storagePath(), this path has no slash at its end.
    EXPECT_EQ(History::getHistoryPathForAccount(&account),
              *SystemHelper::getHistoryPath() + StringHelper::md5hex("alice\nwork"));
    // A null account and one with empty names both have no folder.
    EXPECT_EQ(History::getHistoryPathForAccount(nullptr), std::nullopt);
    AccountEntry nobody("", "", false);
    EXPECT_EQ(History::getHistoryPathForAccount(&nobody), std::nullopt);

    // Sizes are held within 1 to 100000: -5 and 0 become 1, and 250000 becomes 100000.
    for (auto [in, out] : std::vector<std::pair<int32_t, int32_t>>{{-5, 1}, {0, 1}, {1, 1}, {100000, 100000},
                                                                    {250000, 100000}})
        EXPECT_EQ(History::normalizeHistorySize(in), out);

    const std::string base = test::historyBase();
    const std::string folder = base + "/" + History::createUsernameHash(std::string("sizer"), std::nullopt) + "/";
    // The ring's pointer fills the first 4 bytes, so a file of just that length holds no data and
    // counts as 0. With one byte more, the whole length is answered, the pointer included.
    for (auto [length, answer] : std::vector<std::pair<int64_t, int32_t>>{{4, 0}, {5, 5}}) {
        test::makeRingFile(folder, length);
        EXPECT_EQ(History::getHistoryDataSizeForUser(std::string("sizer"), std::nullopt, base), answer);
    }
    EXPECT_EQ(History::getHistoryDataSizeForUser(std::string(), std::nullopt, base), 0);
}

TEST(HistoryStoreCycles, EntriesQueuedBeforeTheFirstCycleAreStoredInOneInOrder) {
    // Not loaded yet, so both calls of queue() add their entry before the first cycle can take
    // any.
    OpenHistory open("two", false);
    open.queue({alertAt(100, 'A')});
    open.queue({alertAt(200, 'B')});
    open.load();
    ASSERT_TRUE(open.delegate->waitFor([&] { return !open.delegate->changes.empty(); }));
    auto change = open.delegate->read([&] { return open.delegate->changes[0]; });
    // Both ids in the first change show that one cycle stored them, in the order they were queued.
    EXPECT_EQ(idsOf(change.added), (std::vector<std::string>{std::string(32, 'A'), std::string(32, 'B')}));
    EXPECT_EQ(change.thread, HistoryPumpThread::kRunningName);
    EXPECT_EQ(open.delegate->read([&] { return open.delegate->starting; }), 1);
    open.stopAndWait();
    EXPECT_EQ(storedIds("two"), (std::vector<std::string>{std::string(32, 'A'), std::string(32, 'B')}));
}

// Runs a statement on a connection of its own, beside the store's.
void runSql(const fs::path& database, const std::string& sql) {
    sqlite3* db = nullptr;
    // Without the create flag a wrong path is an error and does not make a new, empty database. A
    // failed ASSERT here leaves the helper, not the test that called it.
    ASSERT_EQ(sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // The store may be holding the database during a cycle; this waits up to 5 s for it.
    sqlite3_busy_timeout(db, 5000);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(HistoryStoreCycles, ARowTheDatabaseRefusesStaysQueuedForTheNextCycle) {
    OpenHistory open("refused");
    const fs::path database = fs::path(test::historyBase()) /
                              History::createUsernameHash(std::string("refused"), std::nullopt) / "tovik.sqlite";
    ASSERT_TRUE(fs::exists(database));
    // Aborts the insert of B's row and lets other rows through, so a single row fails within a
    // cycle that otherwise works.
    runSql(database, "CREATE TRIGGER refuse BEFORE INSERT ON history WHEN NEW.historyId = '" + std::string(32, 'B') +
                         "' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    open.queue({alertAt(100, 'A'), alertAt(200, 'B')});
    ASSERT_TRUE(open.delegate->waitFor([&] { return open.delegate->changes.size() == 1; }));
    // Dropped before C is queued, so that the cycle C sets off finds B's row accepted. B is not
    // queued again by the test: it must still be waiting from the first cycle.
    runSql(database, "DROP TRIGGER refuse");
    open.queue({alertAt(300, 'C')});
    ASSERT_TRUE(open.delegate->waitFor([&] { return open.delegate->changes.size() == 2; }));
    open.stopAndWait();
    EXPECT_EQ(storedIds("refused"),
              (std::vector<std::string>{std::string(32, 'A'), std::string(32, 'B'), std::string(32, 'C')}));
}

TEST(HistoryStoreCycles, AnEntryQueuedTwiceIsInsertedOnceAndRewritten) {
    OpenHistory open("twice");
    auto entry = alertAt(100, 'A');
    open.queue({entry});
    ASSERT_TRUE(open.delegate->waitFor([&] { return open.delegate->changes.size() == 1; }));
    entry->setRead(true);
    // The same object once more: its row exists already, so it is reported as changed and not as
    // added, and the list in memory keeps a single entry.
    open.queue({entry});
    // The rewrite is told after the change of the same cycle.
    ASSERT_TRUE(open.delegate->waitFor(
        [&] { return open.delegate->changes.size() == 2 && !open.delegate->rewritten.empty(); }));
    auto second = open.delegate->read([&] { return open.delegate->changes[1]; });
    EXPECT_TRUE(second.added.empty());
    EXPECT_EQ(idsOf(second.changed), std::vector<std::string>{std::string(32, 'A')});
    EXPECT_EQ(open.delegate->read([&] { return open.delegate->rewritten.size(); }), 1u);
    EXPECT_EQ(open.history->items().size(), 1);
}

// As its row is read back after the rows written before it.
TEST(HistoryStoreCycles, AnEntryOfAnEqualTimeGoesAfterTheOthers) {
    OpenHistory open("equal");
    open.queue({alertAt(100, 'A'), alertAt(100, 'B')});
    ASSERT_TRUE(open.delegate->waitFor([&] { return !open.delegate->changes.empty(); }));
    auto items = open.history->items().queue();
    ASSERT_EQ(items.size(), 2u);
    // Equal times keep the order of queueing. A list that put B first would change its order at
    // the next load.
    EXPECT_EQ(items[0]->itemId(), std::string(32, 'A'));
}

// The newest entries first, counted over all that match: the contact's, or every
// entry without one; no answer for a count below 1.
TEST(HistoryStoreQueries, MessagesAreTheNewestOfTheContactNewestFirst) {
    OpenHistory open("query");
    // Lies between B and C in time, so it is among the newest two when no contact is asked for and
    // is left out for pal.
    auto other = HistoryItemAlert::initWithTimestamp(250, std::string(32, 'X'), true, std::string("someone"), false,
                                                     std::string("hi"), 0, nullptr, false);
    open.queue({alertAt(100, 'A'), alertAt(200, 'B'), other, alertAt(300, 'C')});
    ASSERT_TRUE(open.delegate->waitFor([&] { return !open.delegate->changes.empty(); }));
    // Written in capitals on purpose: the entries name the contact in lower case and must still
    // match.
    auto pal = User::initWithName(std::string("PAL"));
    struct Case {
        std::shared_ptr<Contact> contact;
        int count;
        int32_t total;
        std::vector<std::string> ids;
    } cases[] = {
        {pal, 2, 3, {std::string(32, 'C'), std::string(32, 'B')}},
        {pal, 20, 3, {std::string(32, 'C'), std::string(32, 'B'), std::string(32, 'A')}},
        {nullptr, 2, 4, {std::string(32, 'C'), std::string(32, 'X')}},
    };
    // The total counts the matches before the cut: pal has 3 although 2 are returned, and without
    // a contact 4 match.
    for (const auto& c : cases) {
        auto snapshot = open.history->getMessages(c.contact, c.count);
        ASSERT_NE(snapshot, nullptr);
        EXPECT_EQ(snapshot->total(), c.total);
        EXPECT_EQ(idsOf(snapshot->items()->queue()), c.ids);
    }
    // A null answer, not an empty snapshot, so a caller has to check before using it.
    EXPECT_EQ(open.history->getMessages(pal, 0), nullptr);
    open.stopAndWait();
}

TEST(HistoryStoreVoice, OverwrittenEntriesAreRemovedAlsoAfterAWrap) {
    constexpr int32_t kEnd = HistoryDataStorage::kFileSize;
    const std::string folder =
        test::historyBase() + "/" + History::createUsernameHash(std::string("wrap"), std::nullopt) + "/";
    // The pointer starts 50 bytes before the end, so the message of 145 bytes queued below puts 50
    // bytes there and the other 95 at offsets 4 to 98.
    test::makeRingFile(folder, kEnd, uint32_t(kEnd - 50));
    OpenHistory open("wrap");
    // Older entries as their rows point into the ring: the new message's bytes run
    // from 50 before the end over the end to offset 4 and on.
    struct Old {
        const char* id;
        int32_t start, size;
        bool overwritten;
    };
    // The first lies within the last 50 bytes, the second at offsets 20 to 29, inside the wrapped
    // part. The third has a start past the end of the file and must be taken as lying near its
    // beginning. The fourth, from 5000 on, is out of the message's reach.
    const Old olds[] = {
        {"BEFORE_END", kEnd - 40, 10, true},
        {"AT_THE_START", 20, 10, true},
        {"UNWRAPPED_AT_THE_START", kEnd + 10, 10, true},
        {"BEYOND", 5000, 100, false},
    };
    // Queued together, so that the pump stores them in one cycle: queued one by one,
    // a busy pump may take them in more cycles than one.
    std::vector<std::shared_ptr<HistoryItem>> entries;
    for (const Old& old : olds) {
        auto entry = voiceAt(10, rowId(old.id), 0);
        // The entry was made without packets; its range is set by hand, so the row points into the
        // ring although no audio was written there.
        entry->setDataInfo(old.size, old.start, 100);
        entries.push_back(entry);
    }
    open.queue(entries);
    ASSERT_TRUE(open.delegate->waitFor([&] { return open.delegate->changes.size() == 1; }));
    auto message = voiceAt(20, std::string(32, 'N'), 10, 10);  // 4 + 1 + 10 * 14 = 145 bytes
    open.queue({message});
    ASSERT_TRUE(open.delegate->waitFor([&] { return open.delegate->changes.size() == 2; }));
    // Still 50 bytes before the end, so storing the four older rows has not moved the pointer.
    EXPECT_EQ(message->getStoredDataRange().first, kEnd - 50);
    EXPECT_EQ(message->getAudioDataSize(), 145);

    auto change = open.delegate->read([&] { return open.delegate->changes[1]; });
    std::vector<std::string> removed = idsOf(change.deleted);
    // The order of removal is left open; sorting makes the comparison independent of it.
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{rowId("AT_THE_START"), rowId("BEFORE_END"),
                                                 rowId("UNWRAPPED_AT_THE_START")}));
    // A removed entry that a caller still holds must no longer claim a range of the ring, as those
    // bytes now belong to the new message.
    for (const auto& item : change.deleted)
        EXPECT_EQ(std::dynamic_pointer_cast<HistoryItemAudio>(item)->getAudioDataSize(), 0);

    // Its chunks read back whole across the end of the file.
    auto bytes = open.history->getHistoryData(message);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 145u);
    open.stopAndWait();
    // The rows have to be gone from the database too, or the next load would bring back entries
    // whose audio is overwritten.
    auto stored = storedIds("wrap");
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (std::vector<std::string>{rowId("BEYOND"), std::string(32, 'N')}));
}

TEST(HistoryStoreVoice, AStoredMessageReadsBackOnThePumpThread) {
    struct Reader : HistoryAudioEventsDelegate {
        // Guards the fields below: the answer arrives on the pump thread while the test's thread
        // polls the count.
        std::mutex mutex;
        std::shared_ptr<AudioPacketQueue> data;
        int answers = 0;
        std::string thread;
        bool onHistoryItemAudioCheck(const std::shared_ptr<HistoryAudioEvents>&,
                                     const std::shared_ptr<HistoryItemAudio>&) override {
            return true;
        }
        void onHistoryItemAudioReady(const std::shared_ptr<HistoryAudioEvents>&,
                                     const std::shared_ptr<HistoryItemAudio>&, std::optional<std::vector<uint8_t>>,
                                     int32_t, std::shared_ptr<AudioPacketQueue> packets) override {
            std::lock_guard guard(mutex);
            data = std::move(packets);
            thread = kit::currentThreadName();
            ++answers;
        }
    };
    OpenHistory open("readback");
    auto message = voiceAt(20, std::string(32, 'M'), 5);
    open.queue({message});
    ASSERT_TRUE(open.delegate->waitFor([&] { return open.delegate->changes.size() == 1; }));
    auto reader = std::make_shared<Reader>();
    // A true result says that the read was taken on; the packets come later through the reader.
    EXPECT_TRUE(open.history->readAudioMessage(
        message, std::make_shared<HistoryAudioEvents>(reader, open.history, nullptr, nullptr)));
    ASSERT_TRUE(test::eventually([&] {
        std::lock_guard guard(reader->mutex);
        return reader->answers == 1;
    }));
    std::lock_guard guard(reader->mutex);
    ASSERT_TRUE(reader->data);
    EXPECT_EQ(reader->data->size(), 5);
    EXPECT_EQ(reader->thread, HistoryPumpThread::kRunningName);
}

TEST(HistoryStoreLifecycle, StopStoresWhatIsQueuedAndClosesTheRing) {
    OpenHistory open("stopping");
    std::vector<std::shared_ptr<HistoryItem>> entries;
    // Ten alerts, A to J, at times 165 to 174, as the letter's code is added to 100. With the
    // voice message that makes 11 entries.
    for (char id = 'A'; id <= 'J'; ++id) entries.push_back(alertAt(100 + id, id));
    entries.push_back(voiceAt(300, std::string(32, 'V'), 3));
    open.queue(entries);
    // No change is waited for, so whatever the pump has not reached yet must be stored in the
    // course of the stop.
    open.stopAndWait();
    EXPECT_EQ(open.delegate->read([&] { return open.delegate->closed; }), 1);
    EXPECT_EQ(storedIds("stopping").size(), 11u);
}

TEST(HistoryStoreLifecycle, StopCancelsQueuedReadsOfAStoreThatNeverOpened) {
    // A folder where the ring file should be: the store cannot open it.
    fs::create_directories(test::historyBase() + "/" + History::createUsernameHash(std::string("blocked"), {}) +
                           "/data");
    OpenHistory open("blocked");
    // The constructor has returned although the store could not open, so a test has to ask for
    // this itself.
    EXPECT_FALSE(open.history->isOpened());
    struct Counter : HistoryAudioEventsDelegate {
        std::atomic<int> answers{0};
        bool onHistoryItemAudioCheck(const std::shared_ptr<HistoryAudioEvents>&,
                                     const std::shared_ptr<HistoryItemAudio>&) override {
            return true;
        }
        void onHistoryItemAudioReady(const std::shared_ptr<HistoryAudioEvents>&,
                                     const std::shared_ptr<HistoryItemAudio>&, std::optional<std::vector<uint8_t>>,
                                     int32_t, std::shared_ptr<AudioPacketQueue> data) override {
            // A read that is cancelled or refused is still answered, with no data.
            EXPECT_EQ(data, nullptr);
            ++answers;
        }
    };
    auto counter = std::make_shared<Counter>();
    auto record = std::make_shared<HistoryAudioEvents>(counter, open.history, nullptr, nullptr);
    auto message = voiceAt(1, std::string(32, 'X'), 1);
    // Taken on although the store is not open: the read waits in the queue, and the count stays at
    // 0.
    EXPECT_TRUE(open.history->readAudioMessage(message, record));
    EXPECT_EQ(counter->answers, 0);
    // The count is checked right after the call without waiting, so stop() has answered the queued
    // read before it returns.
    open.history->stop(true);
    EXPECT_EQ(counter->answers, 1);
    // A stopped store answers at once.
    EXPECT_FALSE(open.history->readAudioMessage(message, record));
    EXPECT_EQ(counter->answers, 2);
}

// Started again at once, the program finds the database still held by the one that
// is closing it. When the hold outlasts the wait, the store stays unloaded: it is not
// taken for empty, and neither its rows nor its ring are written over.
TEST(HistoryStoreLifecycle, AStoreWhoseDatabaseStaysHeldIsNotLoadedAndKeepsItsEntries) {
    {
        OpenHistory earlier("held");
        earlier.queue({alertAt(100, 'A'), voiceAt(200, std::string(32, 'V'), 2)});
        ASSERT_TRUE(earlier.delegate->waitFor([&] { return earlier.delegate->changes.size() == 1; }));
        earlier.stopAndWait();
    }
    const fs::path folder = fs::path(test::historyBase()) / History::createUsernameHash(std::string("held"), {});
    const auto ring = [&] {
        // Reads the whole ring file, so that a single changed byte would show in the comparison.
        return test::ringBytes(folder.string() + "/", 0, int64_t(fs::file_size(folder / HistoryDataStorage::fileName())));
    };
    const auto ringBefore = ring();
    // From here on time moves when the test moves it, so the wait for the database can run out
    // without taking that long. The earlier store was finished before this.
    kit::Clock::useManualTime(1000);
    test::HeldDatabase holder(folder / "tovik.sqlite");
    ASSERT_TRUE(holder.locked());

    std::unique_ptr<OpenHistory> again;
    std::atomic<bool> done{false};
    // The constructor blocks in load() while the database is held, so it runs on a thread of its
    // own and leaves this one free to move the clock.
    std::thread opener([&] {
        again = std::make_unique<OpenHistory>("held");
        done = true;
    });
    EXPECT_TRUE(test::advanceWhileWaiting(done));
    // Has to come before the test uses the store pointer, which the other thread has written.
    opener.join();
    EXPECT_FALSE(again->history->isOpened());
    EXPECT_EQ(again->delegate->read([&] { return again->delegate->completed; }), 1) << "the load is over";
    // Queued to a store that did not load: the entry must not turn up among the ids read at the
    // end.
    again->queue({alertAt(300, 'C')});
    again->stopAndWait();
    // Released after the stop, so the unloaded store cannot get at the database any more, and
    // before storedIds(), which needs it free.
    holder.release();

    EXPECT_EQ(ring(), ringBefore);
    EXPECT_EQ(storedIds("held"), (std::vector<std::string>{std::string(32, 'A'), std::string(32, 'V')}));
}

TEST(HistoryStoreLifecycle, ASecondLoadIsIgnored) {
    OpenHistory open("again");
    bool answered = false;
    // The constructor has loaded the store already. The second call still runs its callback, and
    // does so before it returns, but it starts nothing: the number of starts stays 1.
    open.history->load(0, 1, 1, 1, 1, [&] { answered = true; });
    EXPECT_TRUE(answered);
    open.stopAndWait();
    EXPECT_EQ(open.delegate->read([&] { return open.delegate->starting; }), 1);
}

TEST(HistoryStoreLifecycle, ClearDeletesRowsAndTheRingFile) {
    OpenHistory open("clearing");
    open.queue({alertAt(1, 'A'), voiceAt(2, std::string(32, 'V'), 2)});
    ASSERT_TRUE(open.delegate->waitFor([&] { return open.delegate->changes.size() == 1; }));
    const std::string ring = *open.history->storagePath() + "data";
    EXPECT_TRUE(fs::exists(ring));
    // The same wait as in stopAndWait(), with clear() in place of stop(): the store must be gone
    // before storedIds() opens the folder again.
    std::weak_ptr<History> pumped = open.history;
    open.history->clear();
    // The file is gone as soon as clear() returns, before the store itself is released.
    EXPECT_FALSE(fs::exists(ring));
    open.history.reset();
    test::eventually([&] { return pumped.expired(); });
    EXPECT_TRUE(storedIds("clearing").empty());
}

// The header reaches the disk with each stored entry, not at the next 60-second flush,
// here the new ring file's first header after an alert.
TEST(HistoryStoreLifecycle, AStoredEntryFlushesTheRingHeader) {
    // The clock stands still, so the timed flush cannot come due and cover for a missing one.
    kit::Clock::useManualTime(1000);
    OpenHistory open("flush");
    const std::string ring = *open.history->storagePath() + "data";
    // Opening creates the ring file empty; its pointer is first written with the first stored
    // entry.
    EXPECT_EQ(fs::file_size(ring), 0u);
    open.queue({alertAt(1, 'A')});
    open.delegate->waitFor([&] { return open.delegate->changes.size() == 1; });
    // The pointer is 4, lowest byte first: the place right behind itself, as an alert adds no
    // audio. The store is still open here, so the bytes do not come from closing it.
    EXPECT_EQ(test::ringBytes(*open.history->storagePath(), 0, 4), (std::vector<uint8_t>{4, 0, 0, 0}));
}

}  // namespace
}  // namespace tovik
