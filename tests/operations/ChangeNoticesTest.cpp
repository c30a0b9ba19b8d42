// The coalescing list and contact notices on the manual clock, and the failure
// handler of an edit command: which error texts undo the edit, and what its log
// lines leave out.
#include "SupernodeRoadFixture.h"

#include "contacts/Channel.h"
#include "contacts/PendingCommand.h"
#include "contacts/User.h"
#include "hub/events/ContactEvents.h"
#include "kit/log/Log.h"
#include "support/ClientQueue.h"

namespace tovik::test {
namespace {

class HubOnManualClock : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Clock::useManualTime(1e9);
        activateStoredAccount(std::make_shared<AccountEntry>("ann", "", false));
        hub_ = std::make_shared<TovikClient>();
        hub_->start();
        ASSERT_TRUE(eventually([&] { return hub_->getClientQueue() != nullptr; }));
        hub_->addListener(events_);
        list_ = hub_->getContactList();
        list_->add(bob_);
    }
    // Moves the clock on and lets the client queue and the main thread catch up.
    void advance(double seconds) {
        kit::Clock::advance(seconds);
        ASSERT_TRUE(clientQueueDrained(*hub_));
        kit::RunLoop::main()->runUntilIdle();
    }
    size_t count(int type) const { return events_->count(type); }

    std::shared_ptr<TovikClient> hub_;
    std::shared_ptr<ContactList> list_;
    std::shared_ptr<User> bob_ = User::initWithName("bob");
    std::shared_ptr<EventLog> events_ = std::make_shared<EventLog>();
};

TEST_F(HubOnManualClock, ManyChangesWithinThreeSecondsGiveOneListAndOneContactNotice) {
    for (int i = 0; i < 10; ++i) {
        hub_->onContactListChangedNotify(false);
        hub_->onContactChangedNotify(bob_, false);
    }
    advance(2.5);
    EXPECT_EQ(count(EVENT_CONTACT_LIST_CHANGED), 0u);
    // The hub was made just now: the first notice waits a further 3 s.
    for (int i = 0; i < 5; ++i) advance(1);
    EXPECT_EQ(count(EVENT_CONTACT_LIST_CHANGED), 1u);
    EXPECT_EQ(count(EVENT_CONTACTS_CHANGED), 1u);

    // After a notice the next change schedules a new one; an urgent one goes at
    // once and leaves the pending one running.
    hub_->onContactListChangedNotify(false);
    hub_->onContactListChangedNotify(true);
    hub_->onContactChangedNotify(bob_, true, true);
    advance(0);
    EXPECT_EQ(count(EVENT_CONTACT_LIST_CHANGED), 2u);
    EXPECT_EQ(count(EVENT_CONTACTS_CHANGED), 2u);
    for (int i = 0; i < 4; ++i) advance(1);
    EXPECT_EQ(count(EVENT_CONTACT_LIST_CHANGED), 3u);
    EXPECT_EQ(count(EVENT_CONTACTS_CHANGED), 2u);
}

// The request engine's own texts for a request without an answer leave the edit in place.
TEST_F(HubOnManualClock, OnlyConnectFailedAndSendFailedUndoAnEditAndEachFailureIsReported) {
    struct Case {
        const char* error;
        bool undone;
    };
    const std::vector<Case> cases = {
        {"connect failed", true}, {"SEND FAILED", true}, {"connect error", false},
        {"send error", false},    {"read error", false},  {"invalid", false},
    };
    const nlohmann::json rename = {
        {"command", "edit_buddy_list"}, {"name", "bob"}, {"item", "user"}, {"value", {{"full_name", "Bobby"}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        bob_->setPendingCommand(PendingCommand::initWithCommandAndFullName("rename_contact", "Bob B"));
        bob_->setFullName("Bobby");
        hub_->onSmartSupernodeApiFailed("edit_buddy_list", c.error, rename);
        EXPECT_EQ(bob_->fullName(), c.undone ? "Bob B" : "Bobby");
    }
    kit::RunLoop::main()->runUntilIdle();
    EXPECT_EQ(events_->errorCodes(), std::vector<int>(cases.size(), CLIENT_ERROR_LIST_EDIT_FAILED));
}

TEST_F(HubOnManualClock, FailureAndRollbackLinesLeaveOutPasswordsAndCodes) {
    kit::log::Capture capture;
    hub_->onSmartSupernodeApiFailed(
        "edit_buddy_list", "invalid",
        {{"command", "edit_buddy_list"}, {"name", "news"}, {"item", "channel"}, {"value", {{"passwordOnlyHash", "s3cr3t"}}}});
    hub_->onSmartSupernodeApiFailed(
        "edit_list", "connect error",
        {{"command", "edit_list"}, {"name", "outgoing_contact_invite_list"}, {"add", {{{"code", "K7CODE"}}}}});
    hub_->rollbackSSA("add_contact", {{"command", "add_contact"}, {"passhash", "s3cr3t"}});
    bool logged = false;
    for (const auto& line : capture.texts()) {
        EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
        EXPECT_EQ(line.find("K7CODE"), std::string::npos) << line;
        logged = logged || line.find("onSmartSupernodeApiFailed") != std::string::npos;
    }
    EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace tovik::test
