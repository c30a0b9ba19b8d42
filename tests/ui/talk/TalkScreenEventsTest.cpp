// The talk screen following the hub's events: refreshes wait while the application
// is in the background and catch up once it shows again; events about other
// contacts change nothing.
#include <gtest/gtest.h>

#include "TalkScreenFixture.h"
#include "contacts/Profile.h"
#include "foundation/SystemHelper.h"
#include "hub/events/ChannelEvents.h"
#include "hub/events/Event.h"
#include "hub/events/NoticeEvents.h"

namespace tovik {
namespace {

// Drives a talk screen through hub events and reads back its labels and state. Two of the tests
// first change a contact's status directly and then send an event, so the label or the whole view
// tree tells whether a refresh ran. The other two send an event that concerns the screen and check
// the state it leaves behind. The fixture's show opens the screen before the event goes out.
class TalkScreenEventsTest : public test::TalkScreenFixture {
protected:
    // Pumps after sending, so the checks on the next lines see the screen as the event left it.
    void send(std::shared_ptr<const Event> event) {
        hub->sendEvent(std::move(event));
        ui.pump();
    }
    std::string details(const TalkViewController& talk) const { return talk.layout()->labelUserDetails->text; }
};

TEST_F(TalkScreenEventsTest, EventsInTheBackgroundWaitForTheApplicationToShowAndCatchUpOnce) {
    const auto talk = show(bob);
    const std::string online = details(*talk);
    hub->setBackground(true);
    for (const int type : {EVENT_CONTACT_LIST_CHANGED, EVENT_MESSAGE_STATE_CHANGED, EVENT_PENDING_MESSAGES_UPDATE}) {
        SCOPED_TRACE(type);
        // Bob is busy for the first two events and offline for the third. The catch-up must
        // therefore show the latest state, offline, and not the one that held when the first event
        // was put off.
        bob->setStatus(type == EVENT_PENDING_MESSAGES_UPDATE ? ContactStatusOffline : ContactStatusBusy);
        send(Event::initWithType(type));
        EXPECT_TRUE(talk->updatesPending());
        EXPECT_EQ(details(*talk), online) << "no refresh in the background";
    }
    // The event alone is not enough: the hub's background flag is still set, so the waiting
    // refresh must stay pending.
    send(Event::initWithType(EVENT_APP_VISIBILITY_CHANGED));
    EXPECT_TRUE(talk->updatesPending()) << "still in the background";

    hub->setBackground(false);
    send(Event::initWithType(EVENT_APP_VISIBILITY_CHANGED));
    EXPECT_FALSE(talk->updatesPending());
    const std::string caughtUp = details(*talk);
    EXPECT_EQ(caughtUp, SystemHelper::statusTextForContact(*bob));
    EXPECT_NE(caughtUp, online);

    // The status changes without a waiting event behind it. A second refresh would bring back the
    // online text, so the unchanged label proves that the first catch-up cleared the mark.
    bob->setStatus(ContactStatusOnline);
    send(Event::initWithType(EVENT_APP_VISIBILITY_CHANGED));
    EXPECT_EQ(details(*talk), caughtUp) << "nothing waited: no second refresh";
}

TEST_F(TalkScreenEventsTest, EventsAboutAnotherContactChangeNothing) {
    const auto other = Channel::initWithName("sports");
    other->setStatus(ContactStatusOnline);
    // The other channel must be in the list, so that its events are ignored because it is not
    // shown and not because it is unknown.
    ASSERT_TRUE(list->add(other));
    struct Case {
        const char* what;
        std::shared_ptr<const Event> event;
    };
    // Two cases come close to a match: "NEWS" is a new channel object whose name differs in letter
    // case, and the profile "news" belongs to a user while the screen shows a channel.
    const Case cases[] = {
        {"another channel closed", ToastEvent::initWithType(16, "sports", "")},
        {"another channel full", ToastEvent::initWithType(2, "sports", "")},
        {"another channel's users", Event::initWithType(EVENT_CHANNEL_USERS_CHANGED, std::string("sports"))},
        {"another channel's user list", ChannelUsersEvent::initWithChannel(other, true, false)},
        {"a channel not in the list", VisualEvent::initWithType(0, std::string("nowhere"))},
        {"the same channel in other letters",
         ObjectEvent::initWithType(EVENT_SELECT_CONTACT, std::shared_ptr<Contact>(Channel::initWithName("NEWS")))},
        {"profiles of nobody shown", Event::initWithType(EVENT_PROFILELIST_UPATED,
                                                         std::vector<std::shared_ptr<Profile>>{
                                                             Profile::initWithContactName("zoe", ContactTypeUser),
                                                             Profile::initWithContactName("news", ContactTypeUser)})},
    };
    const auto talk = show(news);
    // Set beforehand, so that a closing event wrongly taken for this channel would show as a lost
    // connection.
    talk->setChannelConnected(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        news->setStatus(ContactStatusOnline);
        const auto before = ui.tree();
        news->setStatus(ContactStatusOffline);  // what a refresh would show
        send(c.event);
        EXPECT_EQ(talk->contact(), news);
        EXPECT_TRUE(talk->channelConnected());
        // Both trees are taken with the channel online. A refresh during the event would have
        // drawn it offline and made them differ.
        news->setStatus(ContactStatusOnline);
        EXPECT_EQ(ui.tree(), before) << "not even the header changed";
    }
}

TEST_F(TalkScreenEventsTest, ThisChannelClosedTurnsThePowerStateOff) {
    const auto talk = show(news);
    talk->setChannelConnected(true);
    // Both flags start true, otherwise finding them false would prove nothing. The event says
    // "News" for the channel "news", so the match must ignore letter case.
    talk->setPowerButtonPressed(true);
    send(ToastEvent::initWithType(16, "News", ""));
    EXPECT_FALSE(talk->channelConnected());
    EXPECT_FALSE(talk->powerButtonPressed());
}

TEST_F(TalkScreenEventsTest, AVisualEventShowsTheNamedChannel) {
    const auto other = Channel::initWithName("sports");
    other->setStatus(ContactStatusOnline);
    ASSERT_TRUE(list->add(other));
    const auto talk = show(news);
    send(VisualEvent::initWithType(0, std::string("sports")));
    EXPECT_EQ(talk->contact(), other);
    EXPECT_EQ(talk->layout()->labelTitle->text, other->displayName());
}

}  // namespace
}  // namespace tovik
