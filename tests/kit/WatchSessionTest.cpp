/*
 * Plays both ends of the phone and watch link in one process: a FakeWatch sends requests, and the
 * handler set on WatchSession answers them. The fixture's handler picks its answer by a word in
 * the request, so a test on the watch's side chooses how the phone behaves. The Clock is manual,
 * so time-outs come when a test advances it. Other tests send raw bytes, which must be refused
 * before the handler sees them when they are no dictionary.
 */
#include <gtest/gtest.h>

#include "kit/clock/Clock.h"
#include "kit/watch/FakeWatch.h"
#include "kit/watch/WatchSession.h"

#include <cstdint>
#include <thread>
#include <vector>

namespace tovik::kit {
namespace {

using nlohmann::json;
using Outcome = FakeWatch::Request::Outcome;

// A dictionary whose one value is lists in lists, `depth` deep in all.
std::vector<uint8_t> nestedLists(std::size_t depth) {
    // The map is the first level, so depth must be at least 1: depth - 1 is unsigned and would
    // wrap at 0. A depth of 3 gives a1 61 6b 81 81 00, which is {"k": [[0]]}.
    std::vector<uint8_t> bytes{0xa1, 0x61, 'k'};
    bytes.insert(bytes.end(), depth - 1, 0x81);  // a list of one item
    bytes.push_back(0x00);
    return bytes;
}

// The phone side of the tests: answers by the request's "answer" word, and keeps
// the reply of a "later" request for the test to give.
class WatchSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::useManualTime(0);
        // The handler captures this but is set on the class, so it would outlive the fixture if
        // TearDown did not clear it.
        WatchSession::setRequestHandler([this](const json& request, WatchSession::Reply reply) {
            requests_.push_back(request);
            // A word without a branch below, such as "none", gets no reply and leaves the request
            // to its time-out.
            const auto answer = request.value("answer", "");
            if (answer == "dictionary") reply(json{{"echo", request}});
            if (answer == "empty") reply(std::nullopt);
            // The first reply has to win: the table test expects a dictionary for this word, not
            // the empty reply after it.
            if (answer == "twice") {
                reply(json{{"first", true}});
                reply(std::nullopt);
            }
            if (answer == "later") later_ = std::move(reply);
        });
    }
    void TearDown() override {
        WatchSession::setRequestHandler(nullptr);
        watch_->unpair();
    }

    std::shared_ptr<FakeWatch> watch_ = FakeWatch::pair();
    std::vector<json> requests_;
    WatchSession::Reply later_;
};

TEST_F(WatchSessionTest, RepliesAreADictionaryAnEmptyReplyOrNoneAfterTheTimeOut) {
    struct Case {
        const char* answer;
        Outcome outcome;
    };
    const Case cases[] = {{"dictionary", Outcome::Dictionary}, {"empty", Outcome::Empty},
                          {"twice", Outcome::Dictionary},      {"none", Outcome::Waiting}};
    for (const auto& c : cases) {
        const auto request = watch_->send({{"action", "x"}, {"answer", c.answer}}, 5);
        EXPECT_EQ(request->outcome(), c.outcome) << c.answer;
        // Half a second past the limit of 5. Only the "none" row is still waiting then and turns
        // to NoReply; the answered rows must keep their outcome.
        Clock::advance(5.5);
        EXPECT_EQ(request->outcome(), c.outcome == Outcome::Waiting ? Outcome::NoReply : c.outcome) << c.answer;
    }
    ASSERT_EQ(requests_.size(), 4u);
    EXPECT_EQ(requests_[0], (json{{"action", "x"}, {"answer", "dictionary"}}));
    EXPECT_EQ(Clock::pendingTimers(), 0u) << "an answered request cancels its time-out";
}

TEST_F(WatchSessionTest, AReplyFromAnotherThreadBeforeTheTimeOutCountsAndALateOneDoesNot) {
    const auto answered = watch_->send({{"answer", "later"}}, 5);
    ASSERT_TRUE(later_);
    // The thread holds its own copy of the reply, and join() ensures it was given before the
    // outcome is checked.
    std::thread([reply = later_] { reply(json{{"done", 1}}); }).join();
    EXPECT_EQ(answered->outcome(), Outcome::Dictionary);
    EXPECT_EQ(answered->dictionary(), (json{{"done", 1}}));

    // This request overwrites later_, so the reply given below belongs to it and not to the one
    // already answered.
    const auto late = watch_->send({{"answer", "later"}}, 5);
    Clock::advance(5.5);
    later_(json{{"done", 2}});
    EXPECT_EQ(late->outcome(), Outcome::NoReply);
    EXPECT_TRUE(late->dictionary().is_null());
}

TEST_F(WatchSessionTest, ArchivedListsAndPicturesSurviveTheLink) {
    // The picture holds 0x00 and 0xff, bytes that handling as a C string or as UTF-8 text would
    // not preserve.
    const json list = json::array({{{"contactname", "bob"}, {"image", json::binary({0x89, 0x50, 0x00, 0xff})}}});
    const auto request = watch_->send({{"answer", "dictionary"}, {"list", WatchSession::archive(list)}});
    ASSERT_EQ(request->outcome(), Outcome::Dictionary);
    const auto echoed = request->dictionary()["echo"]["list"];
    ASSERT_TRUE(echoed.is_binary());
    const auto back = WatchSession::unarchive(echoed);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, list);
    EXPECT_TRUE((*back)[0]["image"].is_binary());
}

TEST_F(WatchSessionTest, BytesThatAreNoDictionaryAreDroppedUnanswered) {
    const std::vector<std::vector<uint8_t>> damaged = {
        {},                                    // nothing
        json::to_cbor(json::array({1, 2})),    // a list
        json::to_cbor(json("text")),           // a text
        {0xa1, 0x61},                          // a map cut off in its first key
        {0xa0, 0x00},                          // a map followed by more
        {0xd9, 0xd9, 0xf7, 0xa0},              // a tagged item
        nestedLists(100000),                   // nested deeper than the reader's stack holds
    };
    for (const auto& bytes : damaged) EXPECT_FALSE(watch_->sendBytes(bytes));
    EXPECT_TRUE(requests_.empty());
    // Refused bytes must not spoil the link: a well-formed request is still taken after them.
    EXPECT_TRUE(watch_->sendBytes(WatchSession::encode({{"answer", "empty"}})));
    EXPECT_FALSE(WatchSession::unarchive(json("not binary")).has_value());
    EXPECT_FALSE(WatchSession::unarchive(json::binary({0xa1})).has_value());
    EXPECT_FALSE(WatchSession::unarchive(json::binary(nestedLists(100000))).has_value());
    EXPECT_TRUE(watch_->sendBytes(nestedLists(32))) << "a request nested as deep as a real one is taken";
}

TEST_F(WatchSessionTest, NotificationsReachOnlyAPairedWatchAndRequestsOnlyAHandler) {
    WatchSession::postNotification("first");
    watch_->unpair();
    WatchSession::postNotification("unpaired");
    EXPECT_EQ(watch_->notifications(), std::vector<std::string>{"first"});

    WatchSession::setRequestHandler(nullptr);
    const auto request = watch_->send({{"answer", "dictionary"}}, 1);
    Clock::advance(1.5);
    EXPECT_EQ(request->outcome(), Outcome::NoReply);
}

TEST_F(WatchSessionTest, FetchAllTakesDictionariesUntilTheFirstEmptyReply) {
    int left = 3;
    // Replaces the fixture's handler and refers to the local left, so no request may come once the
    // test body has ended. It replies n = 3, 2, 1, and the fourth request gets the empty reply
    // that ends the fetch.
    WatchSession::setRequestHandler([&](const json&, WatchSession::Reply reply) {
        if (left == 0) return reply(std::nullopt);
        reply(json{{"n", left--}});
    });
    const auto fetched = watch_->fetchAll({{"action", "fetch"}});
    ASSERT_EQ(fetched.size(), 3u);
    EXPECT_EQ(fetched[0]["n"], 3);
    EXPECT_EQ(fetched[2]["n"], 1);
}

}  // namespace
}  // namespace tovik::kit
