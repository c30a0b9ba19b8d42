/*
 * Checks how voice messages are stored in the ring file, and how their entries are kept in rows,
 * matched to contacts and titled. Saving turns the queued packets into chunks, after which the
 * entry holds just a position, a size and a duration, and the packets are released from memory.
 * The save tests use a ring folder of their own and compare raw bytes or the write position, which
 * is 4 in a fresh ring. The later tests set position and size directly and need no file. Contacts
 * and localized labels come from the client shared by the whole process.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>

#include "RingFileSupport.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "history/HistoryItemAudioIn.h"
#include "history/HistoryItemAudioOut.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"

namespace tovik {
namespace {

using test::FlakyFile;
using test::ringBytes;
using test::ringFolder;

// One element per time slot. A slot without a value stands for a packet that was lost, and it
// still takes up its share of the playing time.
std::shared_ptr<AudioPacketQueue> packets(const std::vector<AudioPacket>& slots) {
    auto queue = std::make_shared<AudioPacketQueue>();
    queue->setQueue(slots);
    return queue;
}

// Gives a brace list the vector type, so that it can be passed where an optional header or packet
// is expected.
std::vector<uint8_t> bytes(std::initializer_list<uint8_t> list) { return list; }

// A received message of 3 slots of 20 ms whose middle packet was lost.
std::shared_ptr<HistoryItemAudioInNew> receivedMessage() {
    auto item = std::make_shared<HistoryItemAudioInNew>(std::string(32, 'A'), std::string("s1"));
    item->setData(std::string("opus"), bytes({9, 9}), packets({bytes({1, 2, 3}), std::nullopt, bytes({4, 5})}), 20);
    return item;
}

// A chunk is a two-byte length and a two-byte duration, low byte first, followed by the data. The
// header comes first with a duration of 0: 2 0 0 0 9 9. The packets follow as 3 0 20 0 1 2 3 and 2
// 0 20 0 4 5. The lost packet leaves no chunk, though its 20 ms are part of the 60.
TEST(HistoryItemAudioSave, WritesTheHeaderAndEachPacketAsChunks) {
    const std::string folder = ringFolder("save");
    HistoryDataStorage storage(folder);
    auto item = receivedMessage();
    EXPECT_EQ(item->duration(), 60);
    ASSERT_TRUE(item->saveData(storage));
    EXPECT_EQ(item->getAudioDataPosition(), 4);
    // Header chunk 4 + 2, two chunk heads of 4 bytes, then 3 and 2 bytes of sound: 19 in all.
    EXPECT_EQ(item->getAudioDataSize(), 4 + 2 + 2 * 4 + 3 + 2);
    EXPECT_EQ(ringBytes(folder, 4, 19),
              bytes({2, 0, 0, 0, 9, 9, 3, 0, 20, 0, 1, 2, 3, 2, 0, 20, 0, 4, 5}));
    // Saving hands over the audio for good. From here on it can be had only from the ring, through
    // the position and size above.
    EXPECT_EQ(item->getData(), nullptr);
    EXPECT_EQ(item->getHeader(), std::nullopt);
    EXPECT_EQ(storage.writePtr(), 23);
    // The end of the range is exclusive: 4 + 19 = 23, the place where the next write will start.
    EXPECT_EQ(item->getStoredDataRange().second, 23);
}

// A caller has to tell "nothing to do" from "could not store", so these cases return true while
// the ring stays untouched.
TEST(HistoryItemAudioSave, WritesNothingAndSucceedsWhenThereIsNothingToWrite) {
    struct Case {
        const char* name;
        std::function<void(HistoryItemAudio&)> prepare;
    };
    // The changes are applied to a message that is otherwise ready to be saved, so each case shows
    // that its one condition is enough to hold back the write. In the last one, a size of 10 at
    // position 500 marks the entry as stored already.
    const Case cases[] = {
        {"live", [](HistoryItemAudio& item) { item.setLive(true); }},
        {"no packets", [](HistoryItemAudio& item) { item.setData(packets({})); }},
        {"no queue", [](HistoryItemAudio& item) { item.setData(nullptr); }},
        {"already stored", [](HistoryItemAudio& item) { item.setDataInfo(10, 500, 60); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryDataStorage storage(ringFolder(c.name));
        auto item = receivedMessage();
        c.prepare(*item);
        EXPECT_TRUE(item->saveData(storage)) << "nothing to write is no failure";
        // 4 is the write position of a fresh ring, so not even the header chunk was written.
        EXPECT_EQ(storage.writePtr(), 4);
    }
    HistoryItemAudioIn plain;  // keeps no packets at all
    plain.setData(packets({bytes({1})}));
    EXPECT_EQ(plain.getData(), nullptr);
}

// When storing fails, the entry is kept without sound: position and size stay 0, the duration of
// 60 remains and the packets are let go. As the queue is gone after the failed attempt, the same
// entry has no packets left for a second one.
TEST(HistoryItemAudioSave, AMessageTheRingCannotTakeKeepsNoAudio) {
    struct Case {
        const char* name;
        FlakyFile::Faults faults;
        bool noFile;
    };
    const Case cases[] = {
        {"no ring file", {}, true},
        {"failing sync", {.failSync = true}, false},
        {"failing write", {.failWrite = true}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case works on its own copy of the faults, shared with the files that the opener
        // makes.
        auto faults = std::make_shared<FlakyFile::Faults>(c.faults);
        HistoryDataStorage::FileOpener opener = FlakyFile::opener(faults);
        // An opener that returns null stands for a ring file that can't be opened at all.
        if (c.noFile) opener = [](const std::string&) { return nullptr; };
        HistoryDataStorage storage(ringFolder(c.name), opener);
        auto item = receivedMessage();
        EXPECT_FALSE(item->saveData(storage));
        EXPECT_EQ(item->getAudioDataPosition(), 0);
        EXPECT_EQ(item->getAudioDataSize(), 0);
        EXPECT_EQ(item->duration(), 60);  // the entry itself stays whole
        EXPECT_EQ(item->getData(), nullptr);
    }
}

// The length field has two bytes, so 65535 is the largest packet a chunk can describe, and 65536
// is one too many. The packet is skipped and the save still succeeds.
TEST(HistoryItemAudioSave, APacketTooLargeForAChunkIsLeftOut) {
    const std::string folder = ringFolder("large");
    HistoryDataStorage storage(folder);
    auto item = std::make_shared<HistoryItemAudioOut>();
    item->setData(std::string("opus"), std::nullopt,
                  packets({bytes({1}), std::vector<uint8_t>(65536, 7), bytes({2})}), 60);
    // The duration is set from the slots before anything is written: 3 times 60, with the
    // oversized packet counted.
    EXPECT_EQ(item->duration(), 180);
    ASSERT_TRUE(item->saveData(storage));
    EXPECT_EQ(item->getAudioDataSize(), 4 + 5 + 5);
    // A message without header bytes still begins with a header chunk, an empty one of four zero
    // bytes. That makes 4 + 5 + 5 = 14.
    EXPECT_EQ(ringBytes(folder, 4, 14), bytes({0, 0, 0, 0, 1, 0, 60, 0, 1, 1, 0, 60, 0, 2}));
}

// The wrapper shares the stored entry instead of copying it. The codec reaches that entry as soon
// as setData is called, while position and size change only once the audio has been written.
TEST(HistoryItemAudioSave, ADeliveredAgainMessagePointsTheStoredEntryAtItsNewAudio) {
    HistoryDataStorage storage(ringFolder("again"));
    auto stored = std::make_shared<HistoryItemAudioIn>();
    stored->setItemId(std::string(32, 'B'));
    stored->setCodec(std::string("speex"));
    stored->setDataInfo(50, 1000, 400);
    auto again = std::make_shared<HistoryItemAudioInExisting>(stored);
    EXPECT_TRUE(again->isEqual(stored));
    again->setData(std::string("opus"), bytes({1}), packets({bytes({5}), bytes({6})}), 20);
    EXPECT_EQ(stored->codec(), "opus");
    // The new packets add to the duration the entry already had: 400 + 2 times 20.
    EXPECT_EQ(again->duration(), 440);
    ASSERT_TRUE(again->saveData(storage));
    EXPECT_EQ(stored->getAudioDataPosition(), 4);
    // One header chunk and two packet chunks, each with 4 bytes of head and 1 byte of data.
    EXPECT_EQ(stored->getAudioDataSize(), 5 + 5 + 5);
    EXPECT_EQ(stored->duration(), 440);

    // When the ring cannot take it, the stored entry keeps its older audio.
    HistoryDataStorage none(ringFolder("again-none"), [](const std::string&) { return nullptr; });
    auto twice = std::make_shared<HistoryItemAudioInExisting>(stored);
    twice->setData(std::string("opus"), bytes({1}), packets({bytes({5})}), 20);
    EXPECT_FALSE(twice->saveData(none));
    EXPECT_EQ(stored->getAudioDataPosition(), 4);
    EXPECT_EQ(stored->getAudioDataSize(), 15);

    // Nor does a wrapper still being received, which writes nothing.
    auto live = std::make_shared<HistoryItemAudioInExisting>(stored);
    live->setData(std::string("opus"), bytes({1}), packets({bytes({5})}), 20);
    // Set after setData, so the wrapper does have packets waiting; it is the live state alone that
    // holds back the write.
    live->setLive(true);
    EXPECT_TRUE(live->saveData(storage));
    EXPECT_EQ(stored->getAudioDataPosition(), 4);
    EXPECT_EQ(stored->getAudioDataSize(), 15);
}

// Tells whether an entry's bytes touch a region of the ring. Both ranges are half-open, so
// neighbours that merely meet don't overlap. An entry of size 0 is treated as a point instead, and
// it counts from the region's start up to and including its end: 300 is a hit for 200 + 100, 301
// is not.
TEST(HistoryItemAudioOverlap, ComparesUnwrappedRanges) {
    struct Case {
        int32_t start, size;
        int64_t position, count;
        bool overlaps;
    };
    // In the last row the entry ends at 33554400 + 100 = 33554500, past the region's start at
    // 33554480. The comparison uses these plain sums and doesn't carry them over to the beginning
    // of the file.
    const Case cases[] = {
        {150, 51, 200, 100, true},   // [150, 201) reaches into [200, 300)
        {300, 100, 200, 100, false}, // starts where it ends
        {100, 100, 200, 100, false}, // ends where it starts
        {250, 10, 200, 100, true},   // inside
        {100, 500, 200, 100, true},  // around it
        {250, 0, 200, 100, true},    // no bytes, start within
        {300, 0, 200, 100, true},    // no bytes, start at its end
        {301, 0, 200, 100, false},
        {150, 51, 200, 0, false},    // an empty range overlaps nothing
        {33554400, 100, 33554480, 40, true},  // past the end of the file, unwrapped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "+" << c.size << " vs " << c.position << "+" << c.count);
        HistoryItemAudioIn item;
        // The size comes before the position in this call, the reverse of the order in the case
        // table.
        item.setDataInfo(c.size, c.start, 100);
        EXPECT_EQ(item.isThereAnyDataAt(c.position, c.count), c.overlaps);
    }
}

// The sum 895059613 + 1440406715 = 2335466328 doesn't fit in 32 bits. The end is held at INT32_MAX
// instead of turning negative, so a position such as 2000000000 still lies inside.
TEST(HistoryItemAudioOverlap, RangesOfAnyStoredValuesStayWithinBounds) {
    HistoryItemAudioIn item;
    item.setDataInfo(1440406715, 895059613, 100);  // a damaged row
    EXPECT_EQ(item.getStoredDataRange().second, INT32_MAX);
    EXPECT_TRUE(item.isThereAnyDataAt(2000000000, 10));
}

// The limit of two hours is inclusive: 7,200 seconds pass and 7,201 don't. A vote id is required,
// and a message sent to a sub-channel or to a single channel user can't be rated even when it is
// recent.
TEST(HistoryItemAudioRate, OnlyRecentPlainChannelMessages) {
    // The clock is fixed so that an age is exact to the second. With real time the case at the
    // very limit could tip over while the test runs.
    kit::Clock::useManualTime(1800000000);
    struct Case {
        const char* name;
        double age;
        std::optional<std::string> vid, subChannel, channelUser;
        bool canRate;
    };
    const Case cases[] = {
        {"7,200 s old", 7200, std::string("v1"), std::nullopt, std::nullopt, true},
        {"7,201 s old", 7201, std::string("v1"), std::nullopt, std::nullopt, false},
        {"no vote id", 10, std::string(), std::nullopt, std::nullopt, false},
        {"in the admin sub-channel", 10, std::string("v1"), std::string("admin"), std::nullopt, false},
        {"to one channel user", 10, std::string("v1"), std::nullopt, std::string("bob"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryItemAudioIn item;
        item.setTimestamp(1800000000 - c.age);
        item.setVid(c.vid);
        item.setSubChannel(c.subChannel, c.channelUser);
        EXPECT_EQ(item.canRate(), c.canRate);
    }
}

// The named columns are checked one by one, because stored rows depend on which value sits where:
// the vote id in string1, then vote state, likes, unlikes and the time of the last vote update in
// int1 to int4. The comparison of the two whole rows covers the rest.
TEST(HistoryItemAudioRow, ColumnsAndRoundTrip) {
    HistoryItemAudioIn in;
    in.setItemId(std::string(32, 'C'));
    in.setTimestamp(1700000000);
    in.setCodec(std::string("amr"));
    in.setDataInfo(120, 4000, 3000);
    in.setFrom(std::string("room"));
    in.setSubChannel(std::string("admin"), std::string("bob"));
    in.setVid(std::string("v9"));
    in.setVoteState(1);
    in.setVoteLikes(5);
    in.setVoteUnlikes(2);
    in.setLastVoteUpdate(77);
    HistoryRow row = in.serializeDb();
    EXPECT_EQ(row.type, "ai");
    EXPECT_EQ(row.codec, "amr");
    EXPECT_EQ(row.data, 4000);
    EXPECT_EQ(row.size, 120);
    EXPECT_EQ(row.duration, 3000);
    EXPECT_EQ(row.from, "room");
    EXPECT_EQ(row.subChannel, "admin");
    EXPECT_EQ(row.channelUser, "bob");
    EXPECT_EQ(row.string1, "v9");
    EXPECT_EQ(std::vector<int32_t>({row.int1, row.int2, row.int3, row.int4}), std::vector<int32_t>({1, 5, 2, 77}));
    HistoryItemAudioIn back;
    ASSERT_TRUE(back.restoreDb(&row));
    EXPECT_EQ(back.serializeDb(), row);

    // A received row with neither stored bytes nor a duration is left out.
    row.size = 0;
    row.duration = 0;
    EXPECT_FALSE(HistoryItemAudioIn().restoreDb(&row));

    HistoryItemAudioOut out;
    out.setItemId(std::string(32, 'D'));
    out.setTo(std::make_shared<HistoryContact>(std::string("pal"), std::string("u-7")));
    // No audio was set on this entry, and it can be restored nevertheless; the rule above about
    // missing bytes and duration is shown for received rows. The recipient is written as a JSON
    // object with its id and name.
    row = out.serializeDb();
    EXPECT_EQ(row.type, "ao");
    EXPECT_EQ(row.to, R"({"id":"u-7","name":"pal"})");
    HistoryItemAudioOut outBack;
    ASSERT_TRUE(outBack.restoreDb(&row));
    EXPECT_EQ(outBack.getTo()->name(), "pal");
    EXPECT_EQ(outBack.getTo()->stringId(), "u-7");
}

// The recipient column may hold a JSON object, a plain JSON text or a list. In the list here the
// object after the text decides, and its number 7 is read as the text "7". An empty or absent
// column gives a contact without a name, whereas text that isn't JSON, or a list with nothing
// usable in it, gives null.
TEST(HistoryItemAudioRow, RecipientTextsReadLeniently) {
    struct Case {
        const char* name;
        std::optional<std::string> column;
        bool present;
        std::string recipient, id;
    };
    const Case cases[] = {
        {"list of a text and an object", R"(["bob", {"name": "carol", "id": 7}])", true, "carol", "7"},
        {"empty column", std::string(), true, "", ""},
        {"absent column", std::nullopt, true, "", ""},
        {"plain text", R"("bob")", true, "bob", ""},
        {"object", R"({"name": "dan", "id": "x1"})", true, "dan", "x1"},
        {"list of numbers only", "[1, 2]", false, "", ""},
        {"not JSON", "bob", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto to = HistoryItemAudioOut::recipientFromText(c.column);
        // Stops the test on a mismatch, since the lines below read through the pointer.
        ASSERT_EQ(to != nullptr, c.present);
        if (!to) continue;
        EXPECT_EQ(to->name().value_or(""), c.recipient);
        EXPECT_EQ(to->stringId().value_or(""), c.id);
    }
    // Ids decide when both sides have one, ignoring case: the names "a" and "b" differ, yet "ID-1"
    // equals "id-1". A contact with neither name nor id is equal to having no contact.
    HistoryContact upper(std::string("a"), std::string("ID-1"));
    EXPECT_TRUE(upper.isEqual(std::make_shared<HistoryContact>(std::string("b"), std::string("id-1"))));
    EXPECT_TRUE(HistoryContact(std::nullopt, std::nullopt).isEqual(nullptr));
}

// Which field names the other side depends on the entry. Outgoing messages use the recipient and
// the channel flag; received ones use from, and an author marks from as a channel.
TEST(HistoryItemAudioContacts, MatchRetryAndPending) {
    auto contacts = Tovik::getClient()->getContactList();
    contacts->add(User::initWithName(std::string("bob"), std::string("Bob B")));
    contacts->add(Channel::initWithName(std::string("alpha")));
    auto bob = contacts->getUser("bob");
    auto alpha = contacts->getChannel("alpha");
    ASSERT_TRUE(bob && alpha);

    HistoryItemAudioOut toChannel;
    toChannel.setContactChannel(true);
    toChannel.setTo(std::make_shared<HistoryContact>(std::string("Alpha"), std::string()));
    EXPECT_FALSE(toChannel.matchContact(alpha));  // channel names compare exactly
    HistoryItemAudioOut toUser;
    toUser.setTo(std::make_shared<HistoryContact>(std::string("Bob"), std::string()));
    EXPECT_TRUE(toUser.matchContact(bob));
    EXPECT_EQ(toUser.getContact(), bob);
    HistoryItemAudioOut nobody;
    // Without a recipient an entry matches no contact but null, the counterpart of the equality
    // rule for empty contacts.
    EXPECT_FALSE(nobody.matchContact(bob));
    EXPECT_TRUE(nobody.matchContact(nullptr));

    HistoryItemAudioIn direct;
    direct.setServerId(std::string("srv"));
    direct.setFrom(std::string("BOB"));
    EXPECT_TRUE(direct.matchContact(bob));
    EXPECT_FALSE(direct.matchContact(alpha));
    EXPECT_TRUE(direct.willRetry());
    EXPECT_EQ(direct.getContact(), bob);
    // The sender "echo" is a special case that isn't retried, though the server id is still set.
    direct.setFrom(std::string("echo"));
    EXPECT_FALSE(direct.willRetry());
    HistoryItemAudioIn onChannel;
    onChannel.setFrom(std::string("alpha"));
    // With an author present, "bob" is the one who spoke and "alpha" the place, so the entry
    // belongs to the channel and not to bob.
    onChannel.setAuthor(ChannelUser::initWithName(std::string("bob")));
    EXPECT_TRUE(onChannel.matchContact(alpha));
    EXPECT_FALSE(onChannel.matchContact(bob));
    EXPECT_EQ(onChannel.getContact(), alpha);

    HistoryItemAudioOut recorded;
    recorded.setStatus(DeliveryStatus::Recorded, 0);
    EXPECT_TRUE(recorded.isPendingSend());
    // A recorded message waits to be sent until its retry count is at the largest value, which
    // takes it out of the queue for good.
    recorded.setRetryCount(std::numeric_limits<int32_t>::max());
    EXPECT_FALSE(recorded.isPendingSend());
}

// Expected titles are put together from the same localized labels the code uses, so they hold in
// whatever language the test runs. The trailing blank after a sub-channel's label is part of the
// title.
TEST(HistoryItemAudioTexts, TitlesAndImages) {
    auto contacts = Tovik::getClient()->getContactList();
    contacts->add(User::initWithName(std::string("bob"), std::string("Bob B")));
    const std::string you = SystemHelper::localize("label_you");
    const std::string moderators = SystemHelper::localize("menu_moderators");
    HistoryItemAudioOut sent;
    // The moderators' sub-channel is recognised in capitals too. Another sub-channel name falls to
    // the label for untrusted users, and without one the title is just the sender.
    sent.setSubChannel(std::string("ADMIN"), std::nullopt);
    EXPECT_EQ(sent.generateTitle(), you + " > " + moderators + " ");
    sent.setSubChannel(std::string("other"), std::nullopt);
    EXPECT_EQ(sent.generateTitle(), you + " > " + SystemHelper::localize("label_untrusted_users") + " ");
    sent.setSubChannel(std::nullopt, std::nullopt);
    EXPECT_EQ(sent.generateTitle(), you);
    sent.setStatus(DeliveryStatus::Recorded, 0);
    EXPECT_EQ(sent.stateImage(), "uploaded_light.png");

    HistoryItemAudioIn in;
    in.setFrom(std::string("bob"));
    in.setAuthor(nullptr);
    EXPECT_EQ(in.generateTitle(), "Bob B");
    in.setFrom(std::string("room"));
    // Once there is an author, he replaces from in the title: the channel "room" no longer
    // appears, and bob is shown by his full name.
    in.setAuthor(ChannelUser::initWithName(std::string("bob")));
    in.setSubChannel(std::string("admin"), std::nullopt);
    EXPECT_EQ(in.generateTitle(), "Bob B > " + moderators + " ");
    in.setLive(true);
    EXPECT_EQ(in.stateImage(), "downloading_light.png");
    EXPECT_EQ(in.generateTimeString(), SystemHelper::localize("text_receiving"));
}

// A listener's message to the moderators names him and them, whether or not he is
// one of the contacts.
TEST(HistoryItemAudioTexts, AListenersMessageToTheModeratorsIsTitledWithThem) {
    Tovik::getClient()->getContactList()->add(User::initWithName(std::string("bob"), std::string("Bob B")));
    const std::string moderators = SystemHelper::localize("menu_moderators");
    // "bob" is in the contact list and appears with his full name; "eve" isn't, and her user name
    // is shown as it is.
    for (const auto& [listener, shown] : {std::pair<std::string, std::string>{"bob", "Bob B"}, {"eve", "eve"}}) {
        HistoryItemAudioIn in;
        in.setFrom(std::string("news"));
        in.setAuthor(ChannelUser::initWithName(listener));
        in.setSubChannel(std::string("admin"), listener);
        EXPECT_EQ(in.generateTitle(), shown + " > " + moderators + " ") << listener;
    }
}

}  // namespace
}  // namespace tovik
