/*
 * Checks the texts and icon names that SystemHelper gives for contacts, for roles in a channel and
 * for the own status. Tables pair a prepared contact or name with the exact result, and localized
 * texts are looked up by key at run time instead of being spelled out. The first three tests pass
 * the contact in as an argument; the last two go through the shared client, so the own status has
 * to be set, directly or by activating a stored account, before each lookup.
 */
#include <gtest/gtest.h>

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/Group.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "signin/AccountManager.h"
#include "support/StoredAccount.h"

namespace tovik {
namespace {

std::string L(const char* key) { return SystemHelper::localize(key); }

// The defaults give an authorized user with no custom text, so a table row names only what departs
// from that. For the custom text, nullopt means none was set, while an empty string is a text that
// was set to nothing.
std::shared_ptr<User> user(const std::string& name, int status, bool authorized = true,
                           std::optional<std::string> custom = std::nullopt, int platform = 0) {
    auto u = User::initWithName(name, std::nullopt, status);
    u->setAuthorized(authorized);
    u->setCustomStatusText(std::move(custom));
    u->setPlatform(platform);
    return u;
}

// The total stays at 9 so that a line showing it, such as "4/9" for a conversation, differs from
// one showing the online count alone, such as "3" for a channel.
std::shared_ptr<Channel> channel(int status, int online, bool listenOnly = false, int type = ContactTypeChannel) {
    auto c = std::make_shared<Channel>(type);
    c->setName(std::string("chan"));
    c->setStatus(status);
    c->setOnlineCount(online);
    c->setTotalCount(9);
    c->setOptionListenOnly(listenOnly);
    return c;
}

// The rows fix which text wins: the echo help line beats missing authorization, which beats a
// custom text, which beats the status word unless it is empty. The icon has rules of its own: an
// unauthorized online user gets unknown.png, a connecting one keeps online.png, and the radio
// gateway replaces the online icon but not the busy one.
TEST(SystemHelperStatusTest, UserStatusLinesAndIcons) {
    struct Case {
        std::shared_ptr<Contact> contact;
        std::string line;
        std::string icon;
    };
    for (const Case& c : {
             Case{user("ann", ContactStatusOnline), L("status_available"), "online.png"},
             Case{user("ann", ContactStatusOffline), L("status_offline"), "offline.png"},
             Case{user("ann", ContactStatusBusy, true, "in a meeting"), "in a meeting", "busy.png"},
             Case{user("ann", ContactStatusAway, true, ""), L("status_away"), "away.png"},
             Case{user("ann", ContactStatusConnecting), L("status_connecting"), "online.png"},
             Case{user("ann", ContactStatusStandby), L("status_standby"), "standby.png"},
             Case{user("ann", ContactStatusHeadphones), L("status_headphones"), "headphones.png"},
             Case{user("ann", ContactStatusOnline, false, "custom"), L("status_awaiting_authorization"), "unknown.png"},
             Case{user("echo", ContactStatusOffline), L("label_echo_help"), "offline.png"},
             Case{user("echo", ContactStatusOnline, false), L("label_echo_help"), "unknown.png"},
             Case{user("gw", ContactStatusOnline, true, std::nullopt, ContactPlatformRadioGateway), L("status_available"), "gw.png"},
             Case{user("gw", ContactStatusBusy, true, std::nullopt, ContactPlatformRadioGateway), L("status_busy"), "busy.png"},
         }) {
        EXPECT_EQ(SystemHelper::statusTextForContact(*c.contact), c.line) << c.contact->toString();
        EXPECT_EQ(SystemHelper::iconForContact(c.contact.get()), c.icon) << c.contact->toString();
    }
    EXPECT_EQ(SystemHelper::iconForContact(nullptr), "unknown.png");
    EXPECT_EQ(SystemHelper::iconOnTalkScreenForContact(*user("ann", ContactStatusBusy)), "ts_busy.png");
}

TEST(SystemHelperStatusTest, ChannelGroupAndConversationLines) {
    // Appended to the count of a channel or group channel; the conversation row sets the same
    // option and yet expects the bare "4/9".
    const std::string listenOnly = " - " + L("channel_listen_only");
    auto refused = channel(ContactStatusConnecting, 0);
    // The status stays at connecting, so this row shows that a refused password outranks the
    // connecting text.
    refused->setInvalidPassword(true);
    auto phone = channel(ContactStatusOffline, 0);
    // Likewise offline, yet the verification text outranks the disconnected one.
    phone->setPhoneVerificationRequirement(2);
    auto locked = channel(ContactStatusOnline, 1);
    locked->setPasswordProtected(true);
    auto groupChannel = std::make_shared<GroupChannel>();
    groupChannel->setStatus(ContactStatusOnline);
    groupChannel->addContact(user("on", ContactStatusOnline));
    // One of the six contacts is online, but the line reads 2/7: both numbers are one higher than
    // what was added.
    for (const char* name : {"m1", "m2", "m3", "m4", "m5"}) groupChannel->addContact(user(name, ContactStatusOffline));
    groupChannel->setOptionListenOnly(true);
    auto group = std::make_shared<Group>();
    // The busy member counts as online, which gives 2 of 3.
    for (const auto& member : {user("a", ContactStatusOnline), user("b", ContactStatusOffline), user("c", ContactStatusBusy)})
        group->addContact(member);
    // Without members the line falls back to the disconnected text instead of "0/0".
    auto emptyGroup = std::make_shared<Group>();
    struct Case {
        std::shared_ptr<Contact> contact;
        std::string line;
        std::string icon;
    };
    for (const Case& c : {
             Case{channel(ContactStatusOnline, 3, true), "3" + listenOnly, "channel_on.png"},
             Case{channel(ContactStatusOnline, 3), "3", "channel_on.png"},
             Case{refused, L("status_invalid_password"), "channel_off.png"},
             Case{phone, L("status_verified_phone_required"), "channel_off.png"},
             Case{channel(ContactStatusConnecting, 0), L("status_channel_connecting"), "channel_off.png"},
             Case{channel(ContactStatusOffline, 0), L("status_channel_disconnected"), "channel_off.png"},
             Case{locked, "1", "password_channel_on.png"},
             Case{groupChannel, "2/7" + listenOnly, "group.png"},
             Case{group, "2/3", "group.png"},
             Case{emptyGroup, L("status_channel_disconnected"), "group_off.png"},
             Case{channel(ContactStatusOnline, 4, true, ContactTypeConversation), "4/9", "group_conversation_on.png"},
             Case{channel(ContactStatusConnecting, 0, false, ContactTypeConversation), L("status_channel_connecting"),
                  "group_conversation_off.png"},
         }) {
        EXPECT_EQ(SystemHelper::statusTextForContact(*c.contact), c.line) << c.contact->cType() << " " << c.line;
        EXPECT_EQ(SystemHelper::iconForContact(c.contact.get()), c.icon) << c.contact->cType() << " " << c.line;
    }
}

TEST(SystemHelperStatusTest, RolesInAChannel) {
    auto room = channel(ContactStatusOnline, 5);
    room->setOwner(std::string("Boss"));
    // The same name is owner and admin in different case: the lookup for "boss" must ignore case
    // and let ownership win.
    room->addAdmin("boss");
    room->addAdmin("adam");
    room->addModerator("mo");
    room->addTrusted("tru");
    struct Case {
        std::string user;
        std::string image;
        const char* key;
    };
    for (const Case& c : {Case{"boss", "owner.png", "channel_admin"}, Case{"adam", "admin.png", "label_admin"},
                          Case{"mo", "moderator.png", "label_moderator"}, Case{"tru", "trusted.png", "label_trusted_user"},
                          Case{"someone", "untrusted.png", "label_untrusted_user"},
                          Case{"", "untrusted.png", "label_untrusted_user"}}) {
        EXPECT_EQ(SystemHelper::userImageForRole(c.user, *room), c.image) << c.user;
        EXPECT_EQ(SystemHelper::userImageOnTalkScreenForRole(c.user, *room), "ts_" + c.image) << c.user;
        EXPECT_EQ(SystemHelper::stringForRole(c.user, *room), L(c.key)) << c.user;
    }
    // Clearing the owner uncovers the admin entry made above, which ownership had only hidden.
    room->setOwner(std::string(""));
    EXPECT_EQ(SystemHelper::userImageForRole("boss", *room), "admin.png");
    // Roles belong to channels, so with a user as the contact the three lookups give empty
    // strings.
    auto person = user("ann", ContactStatusOnline);
    EXPECT_EQ(SystemHelper::userImageForRole("ann", *person), "");
    EXPECT_EQ(SystemHelper::userImageOnTalkScreenForRole("ann", *person), "");
    EXPECT_EQ(SystemHelper::stringForRole("ann", *person), "");
}

TEST(SystemHelperStatusTest, OwnIconAndLogWords) {
    // Indexed by the status number; 5 and 7 have no word of their own and read as available.
    const char* words[] = {"Offline", "Available", "Busy", "Away", "Headphones", "Available", "Standby", "Available"};
    // The user chooses 1 to 4; other values set as the own status count as available.
    const char* icons[] = {"online.png", "online.png", "busy.png", "away.png", "headphones.png", "online.png",
                           "online.png", "online.png"};
    for (int status = 0; status < 8; ++status) {
        EXPECT_EQ(SystemHelper::statusTextFromState(status), words[status]) << status;
        // The word is derived from the number itself, the icon from what the client keeps after
        // this call, which is why 6 gives "Standby" with online.png.
        Tovik::getClient()->setOnlineStatus(status);
        EXPECT_EQ(SystemHelper::statusIconForMe(), icons[status]) << status;
    }
}

// Offline and standby reach the own status only from the account the hub starts with.
class OwnIconFromTheAccount : public ::testing::TestWithParam<std::pair<int, const char*>> {};

TEST_P(OwnIconFromTheAccount, FollowsTheStoredStatus) {
    auto account = std::make_shared<AccountEntry>("me", "", false);
    account->setOnlineStatus(GetParam().first);
    test::activateStoredAccount(account);
    EXPECT_EQ(SystemHelper::statusIconForMe(), GetParam().second);
}

// Set directly, 0 and 6 both end as online.png in the test above; coming from the account they
// keep their own icons.
INSTANTIATE_TEST_SUITE_P(Statuses, OwnIconFromTheAccount,
                         ::testing::Values(std::pair<int, const char*>{0, "offline.png"},
                                           std::pair<int, const char*>{6, "standby.png"}));

}  // namespace
}  // namespace tovik
