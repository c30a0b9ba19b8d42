/*
 * Tests two parts of the history's command side: RestoreAudio, which reads a stored voice message
 * back from the ring file, and RetryItem, which says when a failed entry is due again and in what
 * order. The RestoreAudio tests store a message through the fixture, run the command directly on
 * the test's thread, and look at what ReadingDelegate received. Whatever goes wrong with a
 * reading, a living receiver gets exactly one ready call. The RetryItem tests need no storage,
 * only entries with chosen times and kinds.
 */
#include "history/HistoryCommand.h"

#include <gtest/gtest.h>

#include <functional>

#include "RingFileSupport.h"
#include "foundation/Signaler.h"
#include "foundation/TimeHelper.h"
#include "history/History.h"
#include "history/HistoryEvents.h"
#include "history/HistoryItemAlert.h"
#include "history/HistoryItemAudioIn.h"
#include "history/RetryItem.h"
#include "kit/clock/Clock.h"

namespace tovik {
namespace {

using test::ringFolder;

std::vector<uint8_t> bytes(std::initializer_list<uint8_t> list) { return list; }

// What a reading answered, and the check's answers in turn (YES once they run out).
struct ReadingDelegate : HistoryAudioEventsDelegate {
    std::vector<bool> checkAnswers;
    int checks = 0;
    int readyCalls = 0;
    std::optional<std::vector<uint8_t>> header;
    // Starts at -1, so that an answered duration of 0 can be told from no answer at all.
    int32_t packetDuration = -1;
    std::shared_ptr<AudioPacketQueue> data;

    bool onHistoryItemAudioCheck(const std::shared_ptr<HistoryAudioEvents>&,
                                 const std::shared_ptr<HistoryItemAudio>&) override {
        // The running count doubles as the index, so the first check takes the first answer.
        const size_t index = size_t(checks++);
        return index < checkAnswers.size() ? bool(checkAnswers[index]) : true;
    }
    void onHistoryItemAudioReady(const std::shared_ptr<HistoryAudioEvents>&, const std::shared_ptr<HistoryItemAudio>&,
                                 std::optional<std::vector<uint8_t>> h, int32_t duration,
                                 std::shared_ptr<AudioPacketQueue> packets) override {
        ++readyCalls;
        header = std::move(h);
        packetDuration = duration;
        data = std::move(packets);
    }
    // Gives an empty list for a null queue as well; tests that must tell the two apart look at
    // data itself.
    std::vector<AudioPacket> packets() const { return data ? data->queue() : std::vector<AudioPacket>{}; }
};

// A stored message: codec header {7, 7} and three packets, written with the packet duration.
class RestoreAudioTest : public ::testing::Test {
public:
    // Public, like the members below, because the table test calls it again for each row and its
    // lambdas reach the fixture from outside.
    void SetUp() override {
        storage_ = std::make_unique<HistoryDataStorage>(ringFolder("restore"));
        message_ = std::make_shared<HistoryItemAudioInNew>(std::string(32, 'A'), std::nullopt);
        auto queue = std::make_shared<AudioPacketQueue>();
        queue->setQueue({bytes({1}), bytes({2, 2}), bytes({3, 3, 3})});
        message_->setData(std::string("opus"), bytes({7, 7}), queue, 60);
    }
    // Sets the duration before saving, since it is written along with the packets. A failed ASSERT
    // here leaves only this helper, not the calling test.
    void store(int32_t packetDuration) {
        message_->setPacketDuration(packetDuration);
        ASSERT_TRUE(message_->saveData(*storage_));
    }
    // Runs a fresh command over the current message and delegate. A null storage stands for having
    // no ring file, and exiting sets the signal before the run begins.
    void read(HistoryDataStorage* storage = nullptr, bool exiting = false) {
        RestoreAudio command(message_, std::make_shared<HistoryAudioEvents>(delegate_, nullptr, nullptr, nullptr));
        Signaler exitSignal;
        if (exiting) exitSignal.set();
        std::vector<std::shared_ptr<HistoryItem>> deleted;
        command.run(nullptr, storage, deleted, exitSignal);
    }

    std::unique_ptr<HistoryDataStorage> storage_;
    std::shared_ptr<HistoryItemAudioIn> message_;
    std::shared_ptr<ReadingDelegate> delegate_ = std::make_shared<ReadingDelegate>();
};

TEST_F(RestoreAudioTest, AnswersTheHeaderAndEveryPacket) {
    store(60);
    read(storage_.get());
    EXPECT_EQ(delegate_->readyCalls, 1);
    EXPECT_EQ(delegate_->header, bytes({7, 7}));
    EXPECT_EQ(delegate_->packets(), (std::vector<AudioPacket>{bytes({1}), bytes({2, 2}), bytes({3, 3, 3})}));
    EXPECT_EQ(delegate_->packetDuration, 60);
    // Four checks for one codec header and three packets.
    EXPECT_EQ(delegate_->checks, 4);
}

// Packets stored with duration 0 make the reading fall back on the entry's own duration, split
// evenly: 200 / 3 gives 66, the remainder dropped.
TEST_F(RestoreAudioTest, WithoutChunkDurationsTheEntryDurationIsShared) {
    store(0);
    message_->setDuration(200);
    read(storage_.get());
    EXPECT_EQ(delegate_->packets().size(), 3u);
    EXPECT_EQ(delegate_->packetDuration, 66);
}

// A refusal at the very first check still delivers the codec header, with a packet list that is
// present but empty.
TEST_F(RestoreAudioTest, AReceiverThatStopsGetsWhatWasRead) {
    store(60);
    delegate_->checkAnswers = {false};
    read(storage_.get());
    EXPECT_EQ(delegate_->readyCalls, 1);
    EXPECT_EQ(delegate_->header, bytes({7, 7}));
    ASSERT_TRUE(delegate_->data);
    EXPECT_TRUE(delegate_->data->empty());
}

// Each row must still end in one ready call, without a header and with duration 0, so that the
// receiver is not left waiting.
TEST_F(RestoreAudioTest, AnswersNothingWhenThereIsNothingToRead) {
    struct Case {
        const char* name;
        std::function<void(RestoreAudioTest&)> act;
        bool packetList;  // an empty list rather than none
    };
    const Case cases[] = {
        {"no ring file", [](RestoreAudioTest& t) { t.read(nullptr); }, false},
        {"the store is stopping", [](RestoreAudioTest& t) { t.read(t.storage_.get(), true); }, false},
        {"a size of 4: no room for data",
         [](RestoreAudioTest& t) {
             // Four bytes are just the length of one chunk header, which leaves nothing for its
             // payload.
             t.message_->setDataInfo(4, t.message_->getAudioDataPosition(), 180);
             t.read(t.storage_.get());
         },
         true},
        {"a chunk past the message's end",
         [](RestoreAudioTest& t) {
             // One byte less than was stored, so the last packet {3, 3, 3} runs over the end by
             // one. The codec header and the earlier packets fit, yet none of them is handed out.
             t.message_->setDataInfo(t.message_->getAudioDataSize() - 1, t.message_->getAudioDataPosition(), 180);
             t.read(t.storage_.get());
         },
         false},
        {"cancelled",
         [](RestoreAudioTest& t) {
             // Cancelled without ever being run; cancel() itself has to answer the receiver.
             RestoreAudio(t.message_, std::make_shared<HistoryAudioEvents>(t.delegate_, nullptr, nullptr, nullptr))
                 .cancel();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows alter the message's size, so each one gets a new message and storage. SetUp()
        // leaves the delegate alone, which is why the next line replaces it and restarts its
        // counts.
        SetUp();
        delegate_ = std::make_shared<ReadingDelegate>();
        store(60);
        c.act(*this);
        EXPECT_EQ(delegate_->readyCalls, 1);
        EXPECT_EQ(delegate_->header, std::nullopt);
        EXPECT_EQ(delegate_->packetDuration, 0);
        EXPECT_EQ(delegate_->data != nullptr, c.packetList);
        if (delegate_->data) {
            EXPECT_TRUE(delegate_->data->empty());
        }
    }
}

TEST_F(RestoreAudioTest, ARecordWhoseReceiverIsGoneCallsNobody) {
    store(60);
    std::weak_ptr<ReadingDelegate> gone = delegate_;
    auto record = std::make_shared<HistoryAudioEvents>(gone, nullptr, nullptr, nullptr);
    // Drops the last strong reference. The record holds its receiver weakly, so delegate() answers
    // null from here on.
    delegate_.reset();
    EXPECT_EQ(record->delegate(), nullptr);
    RestoreAudio(message_, record).cancel();  // nobody to call: nothing happens

    struct Screen : HistoryLocationEventsDelegate {
        void onSendLocationSucceeded(const std::shared_ptr<HistoryLocationEvents>&) override {}
        void onSendLocationFailed(const std::shared_ptr<HistoryLocationEvents>&) override {}
    };
    HistoryLocationEvents location;
    {
        // The screen dies with this block, which shows that setDelegate() does not keep it alive
        // either.
        auto screen = std::make_shared<Screen>();
        location.setDelegate(screen);
        EXPECT_EQ(location.delegate(), screen);
    }
    EXPECT_EQ(location.delegate(), nullptr);
}

TEST(RetryItemTest, DueTimeFromTheEarlierOfNowAndTheStatusTime) {
    kit::Clock::useManualTime(1800000000);
    const double now = TimeHelper::getServerSystemTime();
    auto item = std::make_shared<HistoryItemAlert>();
    // A status time an hour ahead is not trusted to set the due time: now is earlier, so a delay
    // of 30 gives now + 30. A delay of 0 gives a due time of 0.
    item->setStatus(DeliveryStatus::Failed, now + 3600);
    EXPECT_EQ(RetryItem(item, 0).getRetryTime(), 0);
    EXPECT_EQ(RetryItem(item, 30).getRetryTime(), now + 30);
    // A status time in the past is the earlier one: now - 100 + 30 = now - 70.
    item->setStatus(DeliveryStatus::Failed, now - 100);
    RetryItem record(item, 30);
    EXPECT_EQ(record.getRetryTime(), now - 70);
    // reset() hands the entry back and clears both the item and the due time.
    EXPECT_EQ(record.reset(), item);
    EXPECT_EQ(record.item(), nullptr);
    EXPECT_EQ(record.getRetryTime(), 0);
}

TEST(RetryItemTest, OrderByDueTimeThenKindThenTime) {
    auto entry = [](std::shared_ptr<HistoryItem> item, double time, double due) {
        item->setTimestamp(time);
        auto record = std::make_shared<RetryItem>(item, 0);
        // Replaces the due time worked out by the constructor, so each record's place depends only
        // on the values given here.
        record->setRetryTime(due);
        return record;
    };
    auto image = std::make_shared<HistoryItemAlert>();
    // Still an alert object, only its type differs. The picture and the alert share due time and
    // entry time, so their order can come from the type alone.
    image->setType(HistoryItemKindImage);
    auto picture = entry(image, 1, 100);
    auto voice = entry(std::make_shared<HistoryItemAudioIn>(), 5, 100);
    // Older than the voice entry (1 against 5) and due at the same time, yet sorted after it: kind
    // is compared before entry time.
    auto alert = entry(std::make_shared<HistoryItemAlert>(), 1, 100);
    // The latest entry time but the earliest due time, which decides first.
    auto early = entry(std::make_shared<HistoryItemAlert>(), 9, 50);
    auto laterVoice = entry(std::make_shared<HistoryItemAudioIn>(), 6, 100);
    struct Case {
        const char* name;
        std::shared_ptr<RetryItem> a, b;
        int order;
    };
    const Case cases[] = {
        {"earlier due time first", early, voice, -1},
        {"voice before a picture", voice, picture, -1},
        {"a picture after an alert", picture, alert, 1},
        {"voice before an alert", voice, alert, -1},
        {"same kind: earlier entry first", voice, laterVoice, -1},
        {"the same", voice, voice, 0},
        {"a missing record is due at 0", nullptr, early, -1},
    };
    const auto compare = RetryItem::getCompareBlock();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compare(c.a, c.b), c.order);
    }
}

}  // namespace
}  // namespace tovik
