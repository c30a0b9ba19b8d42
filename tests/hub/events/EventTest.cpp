/*
 * Checks the event classes themselves: type names and log text, constructors that fix a type or
 * fill in values left out, and the searches some events offer over contacts and history items.
 * Events are built by static init functions and read back through getters, without a bus or a run
 * loop. The order of contact requests and the reading of a channel's admin details are covered
 * too.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include "contacts/BlockedUserEntry.h"
#include "contacts/Channel.h"
#include "contacts/ChannelInvitation.h"
#include "contacts/User.h"
#include "history/HistoryItem.h"
#include "hub/events/ChannelEvents.h"
#include "hub/events/ContactEvents.h"
#include "hub/events/MessageEvents.h"
#include "hub/events/NoticeEvents.h"
#include "hub/events/NotificationEvents.h"
#include "hub/events/SessionEvents.h"
#include "kit/clock/Clock.h"

namespace tovik {
namespace {

using nlohmann::json;

TEST(EventTest, TypeNamesAndTheirLogText) {
    struct Case {
        int type;
        const char* name;
    } cases[] = {
        {0, "EVENT_SIGN_IN_STARTED"},
        {45, "INVALID_CHANNEL_PASSWORD"},
        {66, "EVENT_PROFILELIST_UPATED"},
        {116, "EVENT_QUALITY_OF_SERVICE"},
        {130, "EVENT_FEATURE_FLAGS_CHANGED"},
        // Numbers without a name: reserved, unnamed but sent, and outside the table.
        {67, "??"},
        {91, "??"},
        {106, "??"},
        {117, "??"},
        {131, "??"},
        {132, "??"},
        {133, "??"},
        {-1, "??"},
    };
    // toString can be given a type other than the event's own. This one event with code 7 is
    // therefore printed under each row's type, and only the name changes while Err[7] stays.
    auto event = Event::initWithTypeAndErrorCode(EVENT_ERROR, 7);
    for (const auto& c : cases) {
        EXPECT_EQ(eventTypeName(c.type), c.name) << c.type;
        EXPECT_EQ(event->toString(c.type), std::string(c.name) + " Err[7] Data[(null)]") << c.type;
    }
}

// The payload is printed according to its kind: a string as it is, true as 1, JSON in compact
// form, and none as (null). A type without a name still shows its code and payload after the
// question marks.
TEST(EventTest, ToStringShowsOwnTypeCodeAndPayload) {
    struct Case {
        std::shared_ptr<Event> event;
        const char* text;
    } cases[] = {
        {Event::initWithType(EVENT_CONTACT_ADDED), "EVENT_CONTACT_ADDED Err[0] Data[(null)]"},
        {Event::initWithType(EVENT_MODERATOR_ADDED, std::string("ann")), "EVENT_MODERATOR_ADDED Err[0] Data[ann]"},
        {Event::initWithType(EVENT_MESSAGE_STATE_CHANGED, true), "EVENT_MESSAGE_STATE_CHANGED Err[0] Data[1]"},
        {Event::initWithType(EVENT_PHONE_NUMBER_VERIFIED, json{{"ok", 1}}),
         R"(EVENT_PHONE_NUMBER_VERIFIED Err[0] Data[{"ok":1}])"},
        {Event::initWithTypeAndErrorCode(EVENT_SIGN_IN_FAILED, 17), "EVENT_SIGN_IN_FAILED Err[17] Data[(null)]"},
        {Event::initWithType(EVENT_CHANNEL_USERS_CHANGED, std::string("news")), "?? Err[0] Data[news]"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.event->toString(), c.text);

    // Notifications log as their requester only.
    EXPECT_EQ(NotificationEvent::initWithType(0)->toString(), "");
    // The time, 3, does not appear in the text.
    EXPECT_EQ(ContactRequestNotificationEvent::initWithName("ann", 3)->toString(), "ann");
}

TEST(EventTest, ConstructorsFixTheirTypesAndFillShorterForms) {
    // The flag chooses the type: true for a contact search, false for a channel search.
    EXPECT_EQ(SearchResultEvent::initWithContacts({}, true)->type(), EVENT_CONTACT_SEARCH_COMPLETED);
    EXPECT_EQ(SearchResultEvent::initWithContacts({}, false)->type(), EVENT_CHANNEL_SEARCH_COMPLETED);
    EXPECT_EQ(BlockedChannelUsersEvent::initWithChannel("news", {})->type(), EVENT_BLOCKED_CHANNEL_USERS);
    // A list of names makes the event for the whole list, while one name with a flag makes the
    // event about that single user.
    auto blocked = BlockedChannelUsersEvent::initWithChannel("news", "ann", true);
    EXPECT_EQ(blocked->type(), EVENT_CHANNEL_USER_BLOCKED);
    EXPECT_TRUE(blocked->isBlocked());
    EXPECT_EQ(TrustedChannelUsersEvent::initWithChannel("news", {"ann"})->trustedUsers(),
              std::vector<std::string>{"ann"});
    // The type is the same when the flag is false, so a receiver has to read the flag to learn
    // which way the change went.
    EXPECT_EQ(TrustedChannelUsersEvent::initWithChannel("news", "ann", false)->type(), EVENT_CHANNEL_USER_TRUSTED);
    EXPECT_EQ(MutedChannelUsersEvent::initWithChannel("news", {})->type(), EVENT_MUTED_CHANNEL_USERS);
    EXPECT_EQ(MutedChannelUsersEvent::initWithChannel("news", "ann", true)->type(), EVENT_CHANNEL_USER_MUTED);

    // A toast carries either a number or a second text, and the part not given reads as 0 or as an
    // empty string.
    auto toast = ToastEvent::initWithType(ToastEvent::TT_CHANNEL_ALERT_DELIVERED, "news", 4);
    EXPECT_EQ(toast->type(), EVENT_TOAST);
    EXPECT_EQ(toast->toastType(), ToastEvent::TT_CHANNEL_ALERT_DELIVERED);
    EXPECT_EQ(toast->integerValue(), 4);
    EXPECT_EQ(toast->strObject(), "");
    EXPECT_EQ(ToastEvent::initWithType(ToastEvent::TT_ADD_TRUSTED, "news", "ann", "mod")->integerValue(), 0);

    auto visual = VisualEvent::initWithType(VisualEvent::VISUAL_NEXT_ITEM);
    EXPECT_EQ(visual->type(), EVENT_VISUAL);
    EXPECT_FALSE(visual->object().has_value());
    EXPECT_EQ(visual->stringData(), "");

    auto info = InfoEvent::init();
    EXPECT_EQ(info->type(), EVENT_INFO);
    EXPECT_EQ(info->infoType(), InfoEvent::INFO_TEXT);
    EXPECT_EQ(info->message(), "");

    // The arguments decide the vote type: a contact with a number reports votes left, and a null
    // contact is accepted; an id with a flag concerns the status of that vote.
    auto votes = VoteEvent::initWithContact(nullptr, 3);
    EXPECT_EQ(votes->voteType(), VoteEvent::VOTE_VOTES_LEFT);
    EXPECT_EQ(votes->votes(), 3);
    auto status = VoteEvent::initWithVoteStatus("v1", true);
    EXPECT_EQ(status->voteType(), VoteEvent::VOTE_REQUEST_STATUS);
    EXPECT_EQ(status->vid(), "v1");

    // The 5 is a subtype stored beside the fixed event type, and so is the 3 given to the
    // notification below. The countdown differs, as its first argument is the event type itself.
    auto bluetooth = BlueToothLeEvent::initWithType(5, std::string("button"));
    EXPECT_EQ(bluetooth->type(), EVENT_BLUETOOTHLE_EVENT);
    EXPECT_EQ(bluetooth->bluetoothLeEventType(), 5);
    EXPECT_EQ(NotificationEvent::initWithType(3)->type(), EVENT_NOTIFICATION);
    EXPECT_EQ(CountDownEvent::initWithType(EVENT_RECONNECT_COUNT_DOWN, 9)->secondsRemaining(), 9);
}

TEST(EventTest, ContactListEventKeepsConversationsOnlyAsAnArray) {
    auto full = ContactListEvent::initWithContacts(json::object(), json::array(), json::array(), json::array(),
                                                   json::array({"c##1"}), 12, false);
    EXPECT_EQ(full->conversations(), json::array({"c##1"}));
    EXPECT_EQ(full->conversationsTimestamp(), 12);
    // An object in place of the array is replaced by null, so a reader does not mistake its keys
    // and values for conversations.
    auto notArray = ContactListEvent::initWithContacts(json::object(), json::array(), json::array(), json::array(),
                                                       json{{"c", 1}}, 12, false);
    EXPECT_TRUE(notArray->conversations().is_null());
    // This shorter form carries only the conversations and their time, and it marks the time stamp
    // as updated.
    auto regot = ContactListEvent::initWithConversations(json::array(), 20);
    EXPECT_TRUE(regot->timestampUpdated());
    EXPECT_TRUE(ContactListEvent::initWithContacts(json::object(), true)->regetting());
}

TEST(EventTest, ChannelInvitationIsStampedNowWithoutInvitedUser) {
    // The clock has to be set before the event is built, because the invitation takes the current
    // time on creation.
    kit::Clock::useManualTime(1800000000);
    auto event = ChannelInviteUserEvent::initWithChannel("news", "ann", std::string("hash"));
    auto invite = event->invite();
    ASSERT_NE(invite, nullptr);
    EXPECT_EQ(invite->channelName(), "news");
    EXPECT_EQ(invite->invitedBy(), "ann");
    EXPECT_EQ(invite->passwordHash(), "hash");
    // The name passed in is the inviter's, so the invited user stays empty.
    EXPECT_EQ(invite->userInvited(), "");
    EXPECT_DOUBLE_EQ(invite->timeStamp(), 1800000000);
}

// Contact requests: equality ignores case; the order puts the newest dated first,
// then the undated by upper-cased name.
TEST(ContactRequestTest, EqualityAndOrder) {
    auto request = [](const char* name, double time) { return ContactRequestNotificationEvent::initWithName(name, time); };
    // The times differ on purpose, since equality looks at the name alone. Equal requests must
    // also have equal hashes, or hashed containers would treat them as different entries.
    EXPECT_TRUE(request("Ann", 1)->isEqual(*request("aNN", 5)));
    EXPECT_EQ(request("Ann", 1)->hash(), request("aNN", 5)->hash());
    // A plain notification is not equal to a request.
    EXPECT_FALSE(request("ann", 1)->isEqual(*NotificationEvent::initWithType(0)));

    // An empty name discards the time as well: 10 goes in and 0 comes out, though the kind is
    // still a contact request.
    auto unnamed = request("", 10);
    EXPECT_EQ(unnamed->contactName(), "");
    EXPECT_EQ(unnamed->time(), 0);
    EXPECT_EQ(unnamed->notificationType(), NotificationEvent::NOTIFICATION_CONTACT_REQUEST);

    // The dated requests come first, dan with 20 before cy with 10. The undated ones are compared
    // as AL, BEN and BOB; a plain byte comparison would put Ben before al, because capitals have
    // lower codes.
    std::vector<std::shared_ptr<NotificationEvent>> list = {request("cy", 10), request("bob", 0), request("dan", 20),
                                                            request("al", 0), request("Ben", 0)};
    const auto& compare = ContactRequestNotificationEvent::getCompareBlock();
    // The compare function returns a negative, zero or positive number, while stable_sort wants a
    // yes or no for "goes before"; testing for less than 0 converts it.
    std::stable_sort(list.begin(), list.end(), [&](const auto& a, const auto& b) { return compare(a, b) < 0; });
    std::vector<std::string> names;
    // The list was filled with contact requests only, which is what makes the static cast valid.
    for (const auto& entry : list)
        names.push_back(std::static_pointer_cast<ContactRequestNotificationEvent>(entry)->contactName());
    EXPECT_EQ(names, (std::vector<std::string>{"dan", "cy", "al", "Ben", "bob"}));

    struct Case {
        std::shared_ptr<NotificationEvent> first, second;
        int order;
    } cases[] = {
        {request("a", 5), request("b", 5), -1},  // equal times: by name
        {request("a", 0), NotificationEvent::initWithType(0), -1},  // anything else after the requests
        {NotificationEvent::initWithType(0), request("a", 0), 1},
        {request("ann", 0), request("ANN", 0), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(compare(c.first, c.second), c.order);
    // An entry must not go before itself, or the sort would lack the strict order it requires.
    // This checks it for a dated request.
    auto same = request("ann", 5);
    EXPECT_EQ(compare(same, same), 0);
}

TEST(ContactChangeEventTest, ContainsContactsAndKinds) {
    auto user = User::initWithName(std::string("ann"));
    auto channel = Channel::initWithName(std::string("news"));
    auto other = User::initWithName(std::string("bob"));

    auto empty = ContactChangeEvent::initWithContactSet({});
    EXPECT_EQ(empty->type(), EVENT_CONTACTS_CHANGED);
    EXPECT_FALSE(empty->statusChange());
    EXPECT_FALSE(empty->containsContact(nullptr));
    EXPECT_FALSE(empty->containsContactType(ContactTypeUser));
    EXPECT_FALSE(empty->containsContactType(ContactTypeChannel));
    // After a query by kind even an empty set counts as scanned, which tells "nothing found" from
    // "not looked at yet".
    EXPECT_TRUE(empty->scannedForContactTypes());

    auto users = ContactChangeEvent::initWithContactSet({user}, true);
    EXPECT_TRUE(users->statusChange());
    EXPECT_TRUE(users->containsContact(user));
    EXPECT_FALSE(users->containsContact(other));
    // One match is enough; bob is not in the set but ann is.
    EXPECT_TRUE(users->containsAnyContact({other, user}));
    EXPECT_FALSE(users->containsAnyContact({other}));
    EXPECT_TRUE(users->containsContactType(ContactTypeUser));
    EXPECT_FALSE(users->containsContactType(ContactTypeConversation));

    auto both = ContactChangeEvent::initWithContactSet({channel, user});
    // The set holds a channel and a user, so the channel has to be what counts as a group.
    EXPECT_TRUE(both->containsContactType(ContactTypeGroup));
    EXPECT_TRUE(both->containsContactType(ContactTypeUser));
}

TEST(HistoryChangedEventTest, FindsTheVerySameItemInTheListsAsked) {
    auto added = std::make_shared<HistoryItem>();
    auto changed = std::make_shared<HistoryItem>();
    auto event = HistoryChangedEvent::initWithAdded({added}, {}, {changed});
    EXPECT_EQ(event->type(), EVENT_HISTORY_CHANGED);
    // The three flags choose which lists are searched, in the order in which the lists were
    // passed. The added item is found through the first flag and the changed one through the
    // third; with all flags off nothing is found.
    EXPECT_TRUE(event->find(added, true, false, false));
    EXPECT_FALSE(event->find(added, false, true, true));
    EXPECT_TRUE(event->find(changed, false, false, true));
    EXPECT_FALSE(event->find(changed, false, false, false));
    // A new item built the same way is not found, because items are matched by identity and not by
    // content.
    EXPECT_FALSE(event->find(std::make_shared<HistoryItem>(), true, true, true));
    EXPECT_FALSE(event->find(nullptr, true, true, true));
}

TEST(ChannelAdminDetailsEventTest, FromAnswerAndFromChannel) {
    // The number 3 is dropped from the blocked names while x and y keep their order. The missing
    // channel_readonly reads as false.
    auto parsed = ChannelAdminDetailsEvent::initWithName(
        "news", json{{"owner", "ann"}, {"blocked", {"x", 3, "y"}}, {"moderator", json::array()}, {"admin", {"bob"}}});
    EXPECT_EQ(parsed->name(), "news");
    EXPECT_EQ(parsed->owner(), "ann");
    EXPECT_FALSE(parsed->readOnly());
    EXPECT_EQ(parsed->blocked(), (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(parsed->moderator().empty());
    EXPECT_EQ(parsed->admins(), std::vector<std::string>{"bob"});
    EXPECT_TRUE(ChannelAdminDetailsEvent::initWithName("news", json{{"channel_readonly", true}})->readOnly());
    // A number is accepted as a flag here, so 1 means read-only just as true does.
    EXPECT_TRUE(ChannelAdminDetailsEvent::initWithName("news", json{{"channel_readonly", 1}})->readOnly());
    // An answer that is not an object gives an event with empty lists instead of an exception.
    EXPECT_TRUE(ChannelAdminDetailsEvent::initWithName("news", json::array())->blocked().empty());

    auto channel = Channel::initWithName(std::string("news"));
    channel->setOwner(std::string("ann"));
    channel->addModerator("mod");
    // The blocked entry holds more than a name, but the event takes over just "troll".
    channel->addBlockedUserEx(BlockedUserEntry::initWithUser("troll", "mod", 1));
    auto copied = ChannelAdminDetailsEvent::initWithChannel(*channel);
    EXPECT_EQ(copied->name(), "news");
    EXPECT_EQ(copied->owner(), "ann");
    EXPECT_EQ(copied->moderator(), std::vector<std::string>{"mod"});
    EXPECT_EQ(copied->blocked(), std::vector<std::string>{"troll"});
    // No admins were set on the channel, so the list is empty.
    EXPECT_TRUE(copied->admins().empty());
}

}  // namespace
}  // namespace tovik
