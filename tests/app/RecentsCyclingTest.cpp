/*
 * Steps through the recent contacts with next and previous, and checks which contact becomes
 * active and how its name is said. The fixture signs in a stored account on a manual clock, dates
 * three entries a second apart and loads them into the cycling object. A test that changes a
 * status, adds an entry or lets entries age calls loadRecentsList again before it looks at the
 * list. A step sets the hub's active contact and then speaks its name, or posts it to the screen
 * reader when one is running.
 */
#include "hub/Recents.h"
#include "app/RecentsCycling.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/accessibility/ScreenReader.h"
#include "kit/clock/Clock.h"
#include "kit/runloop/RunLoop.h"
#include "kit/speech/SpeechSynthesizer.h"
#include "support/StoredAccount.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace tovik {
namespace {

// Loading leaves out users who are offline, so without this status the contacts would not appear
// in the list.
std::shared_ptr<User> onlineUser(const std::string& name) {
    auto user = User::initWithName(name);
    user->setStatus(ContactStatusOnline);
    return user;
}

// Recents of "ann" with A newest, then B, then C, all listed and online.
class RecentsCyclingTest : public ::testing::Test {
protected:
    // The manual time is set before the entries are made, since they are dated by that clock. C is
    // added first and A last, which puts A at index 0, B at 1 and C at 2.
    void SetUp() override {
        kit::Clock::useManualTime(1'700'000'000);
        test::activateStoredAccount(std::make_shared<AccountEntry>("ann", "pw", "", false));
        hub = Tovik::getClient();
        for (const auto& contact : {c, b, a}) {
            hub->getContactList()->add(contact);
            Recents::addEntry(contact, "", true, "", "", "", false);
            kit::Clock::advance(1);
        }
        cycling.loadRecentsList();
        kit::SpeechSynthesizer::clearSpoken();
    }
    std::string active() const {
        const auto contact = hub->activeContact();
        return contact ? contact->name().value_or("") : "";
    }

    std::shared_ptr<TovikClient> hub;
    std::shared_ptr<User> a = onlineUser("A"), b = onlineUser("B"), c = onlineUser("C");
    RecentsCycling cycling;
};

TEST_F(RecentsCyclingTest, NextGoesTowardsTheNewestAndPreviousTheOtherWayBothWrapping) {
    ASSERT_EQ(cycling.recents().size(), 3u);
    EXPECT_EQ(cycling.getRecentIndex(a), 0);
    // Next lowers the index and previous raises it: from B at 1, next gives A at 0 and previous
    // gives C at 2. At the ends they wrap, so next from A gives C and previous from C gives A.
    const struct {
        std::shared_ptr<User> from;
        bool next;
        const char* to;
    } cases[] = {{b, true, "A"}, {b, false, "C"}, {a, true, "C"}, {c, false, "A"}};
    // The loop variable hides the fixture's contact of the same name; the table above was filled
    // from the fixture's contacts before that.
    for (const auto& c : cases) {
        hub->setActiveContact(c.from);
        c.next ? cycling.nextRecent() : cycling.previousRecent();
        EXPECT_EQ(active(), c.to) << c.from->name().value_or("") << (c.next ? " next" : " previous");
    }
}

// With no active contact there is no place in the list to start from. Next then changes nothing
// and makes no synthesizer, while previous goes to index 0, which is A.
TEST_F(RecentsCyclingTest, WithoutAListedActiveContactPreviousTakesTheNewestAndNextNothing) {
    ASSERT_EQ(active(), "");
    cycling.nextRecent();
    EXPECT_EQ(active(), "");
    EXPECT_EQ(cycling.synthesizer(), nullptr) << "nothing to announce";
    cycling.previousRecent();
    EXPECT_EQ(active(), "A");
}

TEST_F(RecentsCyclingTest, OfflineUsersAndOldRowsAreLeftOutButOfflineChannelsStay) {
    auto news = Channel::initWithName("news");
    hub->getContactList()->add(news);
    Recents::addEntry(news, "", true, "", "", "", false);
    // B drops out at the next load because it is a user. The channel was never set online, yet it
    // is listed, and at index 0 because its entry is the newest.
    b->setStatus(ContactStatusOffline);
    cycling.loadRecentsList();
    EXPECT_EQ(cycling.getRecentIndex(b), -1);
    EXPECT_EQ(cycling.getRecentIndex(news), 0);
    // Even the newest entry, made just before, is now 10 s past the age limit, so the whole list
    // comes out empty.
    kit::Clock::advance(Recents::maxRecentsAge + 10);
    cycling.loadRecentsList();
    EXPECT_TRUE(cycling.recents().empty());
}

TEST_F(RecentsCyclingTest, EachStepIsSpokenOrAnnouncedAndANewNameStopsTheOldAtOnce) {
    hub->setActiveContact(b);
    cycling.nextRecent();
    ASSERT_NE(cycling.synthesizer(), nullptr);
    EXPECT_TRUE(cycling.synthesizer()->isSpeaking());
    // Kept so that the first synthesizer can still be asked after the second step, which speaks
    // through another one.
    const auto first = cycling.synthesizer();
    cycling.nextRecent();
    EXPECT_FALSE(first->isSpeaking()) << "stopped at once";
    const auto spoken = kit::SpeechSynthesizer::spoken();
    ASSERT_GE(spoken.size(), 2u);
    EXPECT_EQ(spoken.front().text, a->displayName());
    EXPECT_FLOAT_EQ(spoken.front().rate, RecentsCycling::kSpeechRate);
    EXPECT_EQ(spoken.back().text, c->displayName());
    // Time for the name to be spoken to its end; the loop then has to run before the cycling
    // object lets go of the synthesizer.
    kit::Clock::advance(5);
    kit::RunLoop::main()->runUntilIdle();
    EXPECT_EQ(cycling.synthesizer(), nullptr) << "dropped when done";

    // From here the names go to the screen reader and nothing is spoken. C is active after the two
    // steps above, so previous wraps to A.
    kit::ScreenReader::setRunning(true);
    kit::ScreenReader::clearPosted();
    kit::SpeechSynthesizer::clearSpoken();
    cycling.previousRecent();
    EXPECT_TRUE(kit::SpeechSynthesizer::spoken().empty());
    ASSERT_EQ(kit::ScreenReader::posted().size(), 1u);
    EXPECT_EQ(kit::ScreenReader::posted()[0].text, a->displayName());
}

// A person's Recents: a hundred users and channels, some of them touched within the same
// instant. Past sixteen rows a sort that took the three-way order for a less-than read
// outside the rows.
TEST_F(RecentsCyclingTest, AHundredAndTwentyRowsAreListedNewestFirst) {
    std::vector<std::shared_ptr<Contact>> touched;
    for (int i = 0; i < 120; ++i) {
        std::shared_ptr<Contact> contact;
        if (i % 4 == 0)
            contact = Channel::initWithName("channel" + std::to_string(i));
        else
            contact = onlineUser("user" + std::to_string(i));
        hub->getContactList()->add(contact);
        Recents::addEntry(contact, "", i % 2 == 0, "", "", "", false);
        touched.push_back(contact);
        // The clock stands still after each multiple of three, so rows 0 and 1 share a date, as do
        // 3 and 4. The last row, 119, has a date of its own, which makes its place at index 0
        // certain.
        if (i % 3 != 0) kit::Clock::advance(0.25);
    }
    cycling.loadRecentsList();
    const auto listed = cycling.recents();
    // The three more are A, B and C from the fixture.
    ASSERT_EQ(listed.size(), touched.size() + 3);
    double previous = std::numeric_limits<double>::infinity();
    for (const auto& contact : listed) {
        const double date = Recents::getEntry(contact)->date;
        // Less or equal, because rows with the same date may stand next to each other in either
        // order.
        EXPECT_LE(date, previous) << contact->name().value_or("") << " listed after a newer row";
        previous = date;
    }
    EXPECT_EQ(cycling.getRecentIndex(touched.back()), 0);
}

// An empty name and a null contact both leave the three entries as they were. The call for B shows
// that a named contact does get its entry updated.
TEST_F(RecentsCyclingTest, ActivityWithoutANamedContactIsRefused) {
    cycling.activity(User::initWithName(std::string()), true, "hi", "");
    cycling.activity(nullptr, true, "hi", "");
    EXPECT_EQ(Recents::getRecents().size(), 3u);
    cycling.activity(b, false, "alert", "bob");
    EXPECT_EQ(Recents::getEntry(b)->alertMessage, "alert");
}

}  // namespace
}  // namespace tovik
