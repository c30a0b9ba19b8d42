// The hub's cases that the application shell takes part in: the background period
// the shell keeps, and the contact selection that the shell tells the watch of.
#include "hub/TovikClient.h"

#include "app/TovikAppDelegate.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "hub/events/Event.h"
#include "hub/events/NoticeEvents.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoop.h"
#include "kit/watch/FakeWatch.h"
#include "ptt/PTTController.h"
#include "signin/AccountManager.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

namespace tovik {
namespace {

TEST(HubConstruction, BackgroundIsTheHubsFlagOrTheShellsBackgroundPeriod) {
    const auto hub = std::make_shared<TovikClient>("device-1");
    kit::log::Capture capture;
    hub->setBackground(true);
    EXPECT_TRUE(capture.contains("[QC] setBackground old:No new:Yes"));
    EXPECT_TRUE(hub->background());
    hub->setBackground(false);
    EXPECT_FALSE(hub->background());
    TovikAppDelegate::sharedInstance().setBackgroundStart(100.0);
    EXPECT_TRUE(hub->background());
    TovikAppDelegate::sharedInstance().setBackgroundStart(std::nullopt);
    EXPECT_FALSE(hub->background());
}

class ActiveContact : public ::testing::Test {
protected:
    void SetUp() override {
        TovikAppDelegate::sharedInstance();  // the shell that tells the watch
        hub_->getContactList()->add(bob_);
        hub_->getContactList()->add(carol_);
    }
    void TearDown() override { watch_->unpair(); }

    // Every push the watch fetched so far, oldest first.
    const std::vector<nlohmann::json>& pushes() {
        for (auto& push : watch_->fetchAll({{"action", "readLastDarwinNotify"}})) pushes_.push_back(std::move(push));
        return pushes_;
    }

    std::shared_ptr<TovikClient> hub_ = std::make_shared<TovikClient>("device-1");
    std::shared_ptr<User> bob_ = User::initWithName("bob");
    std::shared_ptr<User> carol_ = User::initWithName("carol");
    std::shared_ptr<kit::FakeWatch> watch_ = kit::FakeWatch::pair();
    std::vector<nlohmann::json> pushes_;
};

TEST_F(ActiveContact, ASelectionIsTheListsInstanceGivenToPushToTalkAndTheAccountAndTheWatch) {
    kit::Clock::useManualTime(kit::Clock::kReferenceDateSince1970 + 1000.5);
    bob_->setStatus(2);
    kit::log::Capture capture;
    hub_->setActiveContact(User::initWithName("bob"));  // another instance of the same user
    EXPECT_EQ(hub_->activeContact(), bob_);
    PTTController::instance().runSync([] {});  // the selection change is queued there
    EXPECT_EQ(PTTController::instance().activeContact().contact(), bob_);
    EXPECT_EQ(AccountManager::getActiveAccount()->lastActiveContact(), "bob");
    EXPECT_EQ(AccountManager::getActiveAccount()->lastActiveContactType(), ContactTypeUser);
    EXPECT_TRUE(capture.contains("[QC] setActiveContact to"));
    ASSERT_EQ(pushes().size(), 1u);
    const nlohmann::json expected = {{"action", "activeContact"}, {"contactname", "bob"}, {"status", 2},
                                     {"type", 0},                 {"ts", 1000.5},         {"DarwinCount", 0}};
    EXPECT_EQ(pushes()[0], expected);
}

TEST_F(ActiveContact, UnknownOrUnchangedSelectionsStillTellTheWatchButChangeNothing) {
    EXPECT_EQ(hub_->activeContact(), nullptr);
    hub_->setActiveContact(User::initWithName("dave"));
    hub_->setActiveContact(nullptr);
    EXPECT_TRUE(pushes().empty()) << "no active contact yet";

    hub_->setActiveContact(bob_);
    kit::log::Capture capture;
    hub_->setActiveContact(User::initWithName("dave"));
    EXPECT_EQ(hub_->activeContact(), bob_);
    hub_->setActiveContact(bob_);
    EXPECT_FALSE(capture.contains("[QC] setActiveContact to"));
    ASSERT_EQ(pushes().size(), 3u);
    for (const auto& message : pushes()) EXPECT_EQ(message["contactname"], "bob");

    hub_->setActiveContact(carol_);
    EXPECT_EQ(hub_->activeContact(), carol_);
    EXPECT_EQ(pushes().back()["contactname"], "carol");
}

class SelectionEvents : public EventListener {
public:
    void onEvent(const std::shared_ptr<const Event>& event) override {
        if (const auto* selected = dynamic_cast<const ObjectEvent*>(event.get())) {
            types.push_back(selected->type());
            contacts.push_back(std::any_cast<std::shared_ptr<Contact>>(selected->object()));
        }
    }
    std::vector<int> types;
    std::vector<std::shared_ptr<Contact>> contacts;
};

TEST_F(ActiveContact, SelectingMakesTheContactActiveAndTellsTheScreens) {
    const auto events = std::make_shared<SelectionEvents>();
    hub_->addListener(events);
    kit::log::Capture capture;
    hub_->selectContact(nullptr);
    kit::RunLoop::main()->runUntilIdle();
    EXPECT_TRUE(events->types.empty());
    EXPECT_FALSE(capture.contains("[QC] Selecting contact:"));

    hub_->selectContact(bob_);
    kit::RunLoop::main()->runUntilIdle();
    EXPECT_EQ(hub_->activeContact(), bob_);
    EXPECT_TRUE(capture.contains("[QC] Selecting contact:"));
    EXPECT_EQ(events->types, std::vector<int>{EVENT_SELECT_CONTACT});
    EXPECT_EQ(events->contacts, std::vector<std::shared_ptr<Contact>>{bob_});
}

TEST_F(ActiveContact, InSoloModeANewSelectionQueuesTheSoloChange) {
    kit::log::Capture capture;
    // Queued, or dropped as a repeat of one still waiting: either way asked for.
    auto soloChanges = [&] {
        size_t count = 0;
        for (const auto& text : capture.texts())
            count += text.find("putting command on queue SOLO_MODE_CHANGE 35") != std::string::npos ||
                     text.find("Skip duplicate command: SOLO_MODE_CHANGE 35") != std::string::npos;
        return count;
    };
    hub_->setActiveContact(bob_);
    EXPECT_EQ(soloChanges(), 0u);
    hub_->setSolo(true);
    hub_->setSolo(true);  // unchanged: nothing
    EXPECT_EQ(soloChanges(), 1u);
    hub_->setActiveContact(bob_);  // unchanged: nothing
    EXPECT_EQ(soloChanges(), 1u);
    hub_->setActiveContact(carol_);
    EXPECT_EQ(soloChanges(), 2u);
}

}  // namespace
}  // namespace tovik
