// Incoming text alerts and locations as the hub takes them in: the repeat filter,
// the history's server-id check, the events and the answers.
#include <gtest/gtest.h>

#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "history/History.h"
#include "history/HistoryItemAlert.h"
#include "history/HistoryItemLocation.h"
#include "hub/TovikClient.h"
#include "hub/events/NoticeEvents.h"
#include "kit/clock/Clock.h"
#include "kit/runloop/RunLoop.h"
#include "wire/TovikProtocol.h"
#include "support/Eventually.h"
#include "support/Recorder.h"
#include "foundation/SystemHelper.h"

namespace tovik {
namespace {

using nlohmann::json;

// Keeps what the hub sends to its listeners so a test can look back at it after the run loop has
// gone idle. Entries are shared pointers to const events, so an event stays readable after the hub
// has let go of it.
class Events : public EventListener {
public:
    void onEvent(const std::shared_ptr<const Event>& event) override { events.add(event); }
    std::vector<std::shared_ptr<const CallAlertEvent>> alerts() const {
        std::vector<std::shared_ptr<const CallAlertEvent>> found;
        // The cast picks the alerts out of a mixed recording; other event types yield null and are
        // skipped, so the result keeps the recorded order and back() is the newest alert.
        for (const auto& event : events.values())
            if (auto alert = std::dynamic_pointer_cast<const CallAlertEvent>(event)) found.push_back(alert);
        return found;
    }
    int count(int type) const {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& event : events.values()) n += event->type() == type;
        return n;
    }
    test::Recorder<std::shared_ptr<const Event>> events;
};

class IncomingAlertsTest : public ::testing::Test {
protected:
    // Time stands still at 1800000000 unless a test advances it, so the five-second filter and the
    // "now" stamps depend on the steps alone. The listener, the history and both contacts are in
    // place before a body is processed.
    void SetUp() override {
        kit::Clock::useManualTime(1800000000);
        hub->makeClientQueue();
        hub->addListener(events);
        hub->setHistory(store);
        hub->getContactList()->add(bob);
        hub->getContactList()->add(news);
    }
    // Detaches the history while hub and store are both still alive; the members are destroyed
    // only afterwards, in reverse order of declaration.
    void TearDown() override { hub->setHistory(nullptr); }
    std::string alert(const std::shared_ptr<Contact>& from, const json& body, bool relayed = false,
                      const std::string& author = "") {
        // The reply is taken before the loop runs, the events are recorded while it runs. A test
        // may therefore check both as soon as this returns. An empty author stands for no
        // ChannelUser at all and is passed as null.
        const auto reply = hub->processAlert(body, from, relayed,
                                             author.empty() ? nullptr : ChannelUser::initWithName(author));
        kit::RunLoop::main()->runUntilIdle();
        return reply;
    }
    // The entries once the store's pump has listed the count expected.
    std::vector<std::shared_ptr<HistoryItem>> entries(size_t expected) {
        std::vector<std::shared_ptr<HistoryItem>> items;
        // Polls for up to 2 seconds and returns the last list read even if the count never
        // matched, so callers that care must check the size. With expected 0 an empty list already
        // meets the condition.
        test::eventually([&] {
            items = store->getMessages(nullptr, 100)->items()->queue();
            return items.size() == expected;
        }, 2.0);
        return items;
    }

    std::shared_ptr<TovikClient> hub = std::make_shared<TovikClient>();
    // Built and loaded by a member initializer, so the history is ready before SetUp hands it to
    // the hub.
    std::shared_ptr<History> store = [] {
        auto history = std::make_shared<History>(SystemHelper::getHistoryPath(), std::string("ann"), std::string(),
                                                 false, true);
        history->load(0, 1000, 1000, 1000, 1000, nullptr);
        return history;
    }();
    std::shared_ptr<Events> events = std::make_shared<Events>();
    std::shared_ptr<User> bob = User::initWithName("bob");
    std::shared_ptr<Channel> news = Channel::initWithName("news", false, true);
};

// The advances add up, each counted from the step before. The alert without id arrives at 3 s, its
// repeat at 7 s is swallowed, and the one at 13 s counts again. At 23 s the first body is long
// past the filter, yet its uid u1 is already in the history, so the count stays at 4.
TEST_F(IncomingAlertsTest, RepeatsWithinFiveSecondsAreHandledOnceAndTheSenderAlwaysHearsSuccess) {
    struct Step {
        const char* what;
        double advance;
        json body;
        size_t alertsAfter;
    } steps[] = {
        {"first", 0, {{"message", "hi"}, {"id", 5}, {"uid", "u1"}}, 1},
        {"the same id within 5 s", 3, {{"message", "hi"}, {"id", 5}, {"uid", "u1"}}, 1},
        {"another id", 0, {{"message", "hi"}, {"id", 6}, {"uid", "u2"}}, 2},
        {"no id, first", 0, {{"message", "yo"}}, 3},
        {"no id, within 5 s", 4, {{"message", "yo"}}, 3},
        {"no id, later", 6, {{"message", "yo"}}, 4},
        {"past the filter, a stored uid", 10, {{"message", "hi"}, {"id", 5}, {"uid", "u1"}}, 4},
    };
    for (const Step& s : steps) {
        kit::Clock::advance(s.advance);
        EXPECT_EQ(alert(bob, s.body), TovikProtocol::getSuccessMessage()) << s.what;
        EXPECT_EQ(events->alerts().size(), s.alertsAfter) << s.what;
        entries(s.alertsAfter);  // listed before the next arrives
    }
    // The history agrees with the events: four alerts raised, four entries, none for the three
    // repeats.
    EXPECT_EQ(entries(4).size(), 4u);
}

// The time comes from sts if present. A relayed alert falls back to timestamp and then to 0, a
// direct one to the current time. Empty text is replaced by a localized string, so the event has
// something to show.
TEST_F(IncomingAlertsTest, AUserAlertCarriesItsTimeTextAndEntry) {
    struct Case {
        const char* what;
        json body;
        bool relayed;
        double ts;
        std::string text;
    } cases[] = {
        {"sts", {{"message", "a"}, {"sts", 1700000000}}, false, 1700000000, "a"},
        {"relayed without sts takes timestamp", {{"message", "b"}, {"timestamp", 1600000000}}, true, 1600000000, "b"},
        {"relayed without either", {{"message", "c"}}, true, 0, "c"},
        {"direct without sts: now", {{"message", "d"}}, false, 1800000000, "d"},
        {"empty text", {{"message", ""}, {"id", 9}}, false, 1800000000, SystemHelper::localize("tovik_me")},
    };
    for (const Case& c : cases) {
        // Ten seconds between cases keeps each one outside the five-second repeat filter, which
        // also applies to bodies without an id.
        kit::Clock::advance(10);
        alert(bob, c.body, c.relayed);
        ASSERT_FALSE(events->alerts().empty()) << c.what;
        const auto event = events->alerts().back();
        // 1800000000 in the table marks a case stamped with the current time. The clock has moved
        // on by then, to 1800000040 for the fourth case, so only the explicit times are compared.
        if (c.ts != 1800000000) {
            EXPECT_EQ(event->ts(), c.ts) << c.what;
        }
        EXPECT_EQ(event->message(), c.text) << c.what;
        EXPECT_EQ(event->name(), "bob");
        EXPECT_EQ(event->level(), 0);
        EXPECT_FALSE(event->historyId().empty()) << "the entry's id";
    }
}

// A channel alert lacking a required part is dropped without telling the sender: the answer is
// success in all five cases, and only the event count shows the difference. A missing level
// becomes 1, while an explicit 0 is refused.
TEST_F(IncomingAlertsTest, AChannelAlertNeedsATimeALevelAndAnAuthor) {
    struct Case {
        const char* what;
        json body;
        std::string author;
        bool handled;
        int level;
    } cases[] = {
        {"complete", {{"message", "m1"}, {"ts", 101}, {"level", 2}, {"recipients", 4}}, "ann", true, 2},
        {"no level is level 1", {{"message", "m2"}, {"ts", 102}}, "ann", true, 1},
        {"level 0", {{"message", "m3"}, {"ts", 103}, {"level", 0}}, "ann", false, 0},
        {"no ts", {{"message", "m4"}, {"level", 1}}, "ann", false, 0},
        {"no author", {{"message", "m5"}, {"ts", 105}}, "", false, 0},
    };
    for (const Case& c : cases) {
        // Alerts pile up across the cases, so each is judged by the growth of the list and not by
        // its size.
        const size_t before = events->alerts().size();
        EXPECT_EQ(alert(news, c.body, false, c.author), TovikProtocol::getSuccessMessage()) << c.what;
        ASSERT_EQ(events->alerts().size(), before + (c.handled ? 1 : 0)) << c.what;
        // For refused cases the level in the table has no meaning, and back() would be an alert
        // from an earlier case.
        if (!c.handled) continue;
        EXPECT_EQ(events->alerts().back()->level(), c.level);
        EXPECT_EQ(events->alerts().back()->author(), "ann");
    }
    // Only the two accepted alerts reach the history.
    EXPECT_EQ(entries(2).size(), 2u);
}

TEST_F(IncomingAlertsTest, ALocationIsStoredAndARepeatedUidMovesItOnlyWithALaterTime) {
    const json first{{"latitude", 48.2}, {"longitude", 16.3}, {"acc", 12}, {"uid", "L1"}, {"sts", 1000}};
    EXPECT_EQ(hub->processSendLocation(first, bob, nullptr, false), TovikProtocol::getSuccessMessage());
    // The lookup by server id below needs the entry listed first.
    entries(1);
    const auto stored = store->findLocationMessageByServerId(std::string("bob"), std::string("L1"), true);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->latitude(), 48.2);
    EXPECT_EQ(stored->reverseGeocodedLocation().value_or(""), "") << "no address text";

    struct Step {
        const char* what;
        double sts;
        double latitude;
    } steps[] = {{"earlier", 999, 48.2}, {"equal", 1000, 48.2}, {"later", 1001, 50.0}};
    // Every repeat carries latitude 50.0, so the stored latitude tells whether it was accepted.
    // Times 999 and 1000 leave 48.2 in place; 1001 is later than 1000 and moves it. The entry is
    // changed in place, which is why the pointer found earlier shows the new value.
    for (const Step& s : steps) {
        json again = first;
        again["latitude"] = 50.0;
        again["sts"] = s.sts;
        hub->processSendLocation(again, bob, nullptr, false);
        EXPECT_EQ(stored->latitude(), s.latitude) << s.what;
    }
    // These calls bypass alert() and its pump, so the loop has to run before events are counted:
    // one for the first location and three for the repeats.
    kit::RunLoop::main()->runUntilIdle();
    EXPECT_EQ(events->count(EVENT_SEND_LOCATION), 4) << "also for every repeat";
    EXPECT_EQ(entries(1).size(), 1u);
}

// 1.0888e23 is far above the largest signed 64-bit value, about 9.2e18. Converting such a double
// to an integer is undefined in C++ and can come out negative, which would sort the entry before
// all others. The stored time must stay at the upper end instead.
TEST_F(IncomingAlertsTest, ALocationSentAtATimeBeyondAnyClockIsStored) {
    const json body{{"latitude", 48.2}, {"longitude", 16.3}, {"uid", "L2"}, {"sts", 1.0888e23}};
    EXPECT_EQ(hub->processSendLocation(body, bob, nullptr, false), TovikProtocol::getSuccessMessage());
    EXPECT_EQ(entries(1).size(), 1u);
    const auto stored = store->findLocationMessageByServerId(std::string("bob"), std::string("L2"), true);
    ASSERT_NE(stored, nullptr);
    // value_or(0) makes a missing timestamp fail this check as well.
    EXPECT_GT(stored->getTimestamp().value_or(0), 1e18) << "the latest time there is, not one before any";
}

// Locations are taken from users only. Unlike an incomplete channel alert, this one is answered
// with an error, and nothing is stored.
TEST_F(IncomingAlertsTest, ALocationFromAChannelIsRefused) {
    EXPECT_EQ(hub->processSendLocation({{"latitude", 1}, {"longitude", 2}}, news, nullptr, false),
              TovikProtocol::getErrorMessage("invalid"));
    EXPECT_TRUE(entries(0).empty());
}

// Fetches the handlers from the command table and calls them as a dispatcher would, with the same
// outcomes as the direct calls: success for the alert from bob, "invalid" for the location from a
// channel.
TEST_F(IncomingAlertsTest, TheRowsOfTheVerifiedFamilyReachTheHandlers) {
    const auto alertRow = hub->incomingCommandTable().findVerified(IncomingCommandTable::VerifiedKind::Alert);
    const auto locationRow =
        hub->incomingCommandTable().findVerified(IncomingCommandTable::VerifiedKind::SendLocation);
    // Both rows must exist before they are called below.
    ASSERT_TRUE(alertRow && locationRow);
    const json body{{"message", "hi"}, {"id", 3}};
    EXPECT_EQ(alertRow(*hub, {nullptr, body, bob, false, nullptr}), TovikProtocol::getSuccessMessage());
    EXPECT_EQ(locationRow(*hub, {nullptr, body, news, false, nullptr}), TovikProtocol::getErrorMessage("invalid"));
    kit::RunLoop::main()->runUntilIdle();
    // The refused location raises no alert event, so the single one belongs to the first row.
    EXPECT_EQ(events->alerts().size(), 1u);
}

}  // namespace
}  // namespace tovik
