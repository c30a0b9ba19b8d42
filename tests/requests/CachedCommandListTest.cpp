#include "requests/CachedCommandList.h"

#include "contacts/Contact.h"
#include "contacts/User.h"
#include "requests/CachedCommandHost.h"
#include "kit/clock/Clock.h"
#include "kit/runloop/RunLoop.h"
#include "kit/runloop/RunLoopTimer.h"
#include "wire/ProtocolParser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tovik {
namespace {

// The test thread plays both the transport thread and the command thread: its run
// loop is the command loop, pumped by the test.
class RecordingHost : public CachedCommandHost {
public:
    std::shared_ptr<kit::RunLoop> getClientRunloop() const override { return loop; }
    void onIncomingConnection(const std::shared_ptr<TovikConnection>&,
                              const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json&) override {
        replayed.push_back(parser);
        if (onReplay) onReplay();
    }
    void replyWithMessage(const std::shared_ptr<Contact>& contact, const std::shared_ptr<TovikConnection>&,
                          const std::shared_ptr<ProtocolParser>&, const std::optional<std::string>& message) override {
        replies.push_back(contact->name().value_or("") + " " + message.value_or(""));
    }

    std::shared_ptr<kit::RunLoop> loop = kit::RunLoop::current();
    std::vector<std::shared_ptr<ProtocolParser>> replayed;
    std::vector<std::string> replies;
    std::function<void()> onReplay;
};

// Stands for a connection; the list only passes it on.
std::shared_ptr<TovikConnection> someConnection() {
    return std::shared_ptr<TovikConnection>(reinterpret_cast<TovikConnection*>(new int(0)),
                                            [](TovikConnection* c) { delete reinterpret_cast<int*>(c); });
}

class CachedCommandListTest : public ::testing::Test {
protected:
    void SetUp() override { kit::Clock::useManualTime(1'700'000'000); }

    std::shared_ptr<ProtocolParser> holdFrom(const std::shared_ptr<Contact>& contact, bool withConnection = true) {
        auto parser = std::make_shared<ProtocolParser>();
        EXPECT_TRUE(list->hold(contact, withConnection ? someConnection() : nullptr, parser, {{"cmd", "x"}}));
        return parser;
    }
    void pump() { host.loop->runUntilIdle(); }
    // The command thread sets the timers of new holds at once; then time passes.
    void advance(double seconds) {
        pump();
        kit::Clock::advance(seconds);
        pump();
    }

    RecordingHost host;
    std::shared_ptr<CachedCommandList> list = std::make_shared<CachedCommandList>(host);
    std::shared_ptr<Contact> ann = User::initWithName("Ann");
    const std::string invalidSignature = "{\"error\":\"invalid signature\"}";
};

TEST_F(CachedCommandListTest, StatusWithinTheHoldReplaysNewestFirst) {
    auto older = holdFrom(ann);
    advance(1);
    auto newer = holdFrom(User::initWithName("ann"));  // one contact, whatever the case
    advance(3.9);
    list->handleCachedCommandsFor(ann, true);
    EXPECT_EQ(host.replayed, (std::vector{newer, older}));
    EXPECT_EQ(list->size(), 0u);
    EXPECT_TRUE(host.replies.empty());

    pump();  // the timers were invalidated on the command loop and never fire
    std::size_t pendingAfterHandling = kit::Clock::pendingTimers();
    advance(10);
    EXPECT_EQ(host.replayed.size(), 2u);
    EXPECT_EQ(pendingAfterHandling, 0u);
}

TEST_F(CachedCommandListTest, HoldRunsOutAfterFiveSecondsEachOnItsOwnTimer) {
    holdFrom(ann);
    advance(2);
    auto newer = holdFrom(ann);
    advance(2.9);
    EXPECT_EQ(list->size(), 2u);
    advance(0.2);  // the older one's five seconds are over
    EXPECT_EQ(list->size(), 1u);
    advance(2);
    EXPECT_EQ(list->size(), 0u);

    list->handleCachedCommandsFor(ann, true);
    EXPECT_TRUE(host.replayed.empty());
    EXPECT_TRUE(host.replies.empty());
}

TEST_F(CachedCommandListTest, OfflineSenderIsRefusedWhereThereIsAConnection) {
    holdFrom(ann);
    holdFrom(ann, false);
    list->handleCachedCommandsFor(ann, false);
    EXPECT_EQ(host.replies, (std::vector<std::string>{"Ann " + invalidSignature}));
    EXPECT_TRUE(host.replayed.empty());
    EXPECT_EQ(list->size(), 0u);
}

TEST_F(CachedCommandListTest, HandlingOneKindLeavesTheOtherKindOfTheSameName) {
    auto channel = Contact::initWithName("Ann", ContactTypeChannel);
    auto conversation = Contact::initWithName("ann", ContactTypeConversation);
    ASSERT_EQ(conversation->getId(), ann->getId());  // users and conversations share ids
    holdFrom(channel);
    auto conversationCommand = holdFrom(conversation);
    holdFrom(ann);

    list->handleCachedCommandsFor(ann, true);
    EXPECT_EQ(host.replayed.size(), 1u);
    EXPECT_EQ(list->size(), 2u);
    list->handleCachedCommandsFor(conversation, true);
    EXPECT_EQ(host.replayed.back(), conversationCommand);
    EXPECT_EQ(list->size(), 1u);
}

TEST_F(CachedCommandListTest, ReplayedCommandHeldAgainStaysHeld) {
    holdFrom(ann);
    host.onReplay = [&] {
        host.onReplay = nullptr;
        holdFrom(ann);  // re-enters the list's lock on the same thread
    };
    list->handleCachedCommandsFor(ann, true);
    EXPECT_EQ(list->size(), 1u);
    advance(5);
    EXPECT_EQ(list->size(), 0u);
}

TEST_F(CachedCommandListTest, FullListRefusesWithInvalidSignature) {
    for (std::size_t i = 0; i < CachedCommandList::kMaxCachedCommands; ++i) {
        holdFrom(User::initWithName("u" + std::to_string(i)));
    }
    EXPECT_FALSE(list->hold(ann, someConnection(), std::make_shared<ProtocolParser>(), {}));
    EXPECT_EQ(host.replies, (std::vector<std::string>{"Ann " + invalidSignature}));
    EXPECT_EQ(list->size(), CachedCommandList::kMaxCachedCommands);
}

TEST_F(CachedCommandListTest, ClearDropsEverythingAndLateTimersFindNothing) {
    holdFrom(ann);
    pump();  // the timer is set
    auto stray = std::make_shared<CachedCommand>(ann, nullptr, nullptr, nlohmann::json());
    list->clear();
    EXPECT_EQ(list->size(), 0u);
    EXPECT_FALSE(list->remove(stray, nullptr));
    pump();
    EXPECT_EQ(kit::Clock::pendingTimers(), 0u);
}

TEST_F(CachedCommandListTest, NilArgumentsChangeNothing) {
    EXPECT_FALSE(list->add(nullptr));
    EXPECT_FALSE(list->hold(nullptr, someConnection(), nullptr, {}));
    list->handleCachedCommandsFor(nullptr, true);
    EXPECT_EQ(list->size(), 0u);
    EXPECT_TRUE(host.replies.empty());
}

}  // namespace
}  // namespace tovik
