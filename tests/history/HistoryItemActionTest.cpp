/*
 * Builds channel moderation entries and conversation entries, writes them to database rows, reads
 * those rows back and compares fields, titles and descriptions. A table of eleven channel kinds
 * lets one loop drive classes whose target setters have different names. The fixture supplies what
 * the texts depend on: a small English message table, the signed-in account "me", the contact "Mod
 * Full" and the channel "room". The tables of expected texts rely on that table being partial,
 * because a message key without a translation comes back as the key itself.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "history/HistoryItemChannelAction.h"
#include "history/HistoryItemConversationAction.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "signin/AccountManager.h"
#include "support/StoredAccount.h"
#include "support/LanguageResources.h"

namespace tovik {
namespace {

// Texts with their placeholders, the signed-in user "me" and the contact "Mod".
class HistoryActionTest : public ::testing::Test {
protected:
    // Several keys the tests ask for, such as "you_muted_user", are left out here, and the
    // expected text is then the key. The block message carries leading blanks and a trailing line
    // break, yet the expected text is "You blocked bob", so surrounding white space has to be
    // trimmed on the way out.
    void SetUp() override {
        languages_.addTable("en", "tovik",
                            "msgid \"label_you\"\nmsgstr \"You\"\n"
                            "msgid \"you_blocked_user\"\nmsgstr \"  You blocked %username%\\n\"\n"
                            "msgid \"you_muted_user_for\"\nmsgstr \"You muted %username% for %duration%\"\n"
                            "msgid \"user_muted_on_channel_by\"\nmsgstr \"%user% muted by %moderator%\"\n"
                            "msgid \"user_promoted_on_channel_by\"\nmsgstr \"%user% promoted by %owner%\"\n"
                            "msgid \"channel_kicked\"\nmsgstr \"Kicked from %channel%\"\n"
                            "msgid \"you_renamed_conversation\"\nmsgstr \"You named it %name%\"\n"
                            "msgid \"user_invited_to_conversation\"\nmsgstr \"%user% invited %users%\"\n"
                            "msgid \"user_left_conversation\"\nmsgstr \"%user% left\"\n");
        // The last argument replaces a LANG already set in the environment, so the "en" table
        // above is used whatever the machine's locale is.
        setenv("LANG", "en_US.UTF-8", 1);
        // Texts compare names with this account: "me", "ME" and "Me" as targets all become "You"
        // in the expected titles.
        test::activateStoredAccount(std::make_shared<AccountEntry>("me", "net", false));
        auto contacts = Tovik::getClient()->getContactList();
        // The full name differs from the user name on purpose, so an expected text shows which of
        // the two was used: titles say "Mod Full", while channel descriptions keep "mod".
        contacts->add(User::initWithName(std::string("mod"), std::string("Mod Full")));
        contacts->add(Channel::initWithName(std::string("room")));
    }

    // Held by the fixture so that the message table lives through the whole test body and not just
    // through SetUp.
    test::LanguageResources languages_;
};

// One row for each action class, with the class hidden behind function objects. Tests can then
// treat all kinds alike through HistoryItemChannelAction, although blocks, mutes and promotions
// name their target accessors differently.
struct ChannelKind {
    std::string typeString;
    int32_t code;
    std::function<std::shared_ptr<HistoryItemChannelAction>()> make;
    // This and the getter below cast down to the row's own class, so they may be given just items
    // that came from the same row's make.
    std::function<void(HistoryItemChannelAction&, const std::string&)> setTarget;
    std::function<std::optional<std::string>(const HistoryItemChannelAction&)> target;
    std::function<bool(const HistoryItem&)> predicate;
    bool hasDuration;
};

// Turns a class and its member pointers into a table row. The template argument T can't be deduced
// wrongly by a caller: a setter or getter of another, unrelated class won't convert to the
// parameter type.
template <class T>
ChannelKind kindOf(std::string typeString, int32_t code, bool (HistoryItem::*predicate)() const, bool hasDuration,
                   void (T::*set)(std::optional<std::string>), std::optional<std::string> (T::*get)() const) {
    // The values fill ChannelKind in the order of its fields, so a field added or moved there has
    // to be added or moved here too. The casts are static and unchecked, which holds as long as
    // the item was made by the lambda in this same row.
    return {typeString,
            code,
            [] { return std::make_shared<T>(); },
            [set](HistoryItemChannelAction& item, const std::string& name) { (static_cast<T&>(item).*set)(name); },
            [get](const HistoryItemChannelAction& item) { return (static_cast<const T&>(item).*get)(); },
            [predicate](const HistoryItem& item) { return (item.*predicate)(); },
            hasDuration};
}

// The codes are distinct single bits, and each row pairs a code with the short type text stored in
// the database. Tests pick the first row by index when they need a block entry, so the block row
// has to stay in front.
const std::vector<ChannelKind>& channelKinds() {
    // A function-local static is built once, on the first call, and outlives the tests, so
    // references to its rows stay valid.
    static const std::vector<ChannelKind> kinds = {
        kindOf<HistoryItemBlock>("bm", 8, &HistoryItem::isBlock, true, &HistoryItemBlock::setUserBlocked,
                                 &HistoryItemBlock::userBlocked),
        kindOf<HistoryItemUnblock>("um", 16, &HistoryItem::isUnblock, false, &HistoryItemUnblock::setUserUnblocked,
                                   &HistoryItemUnblock::userUnblocked),
        kindOf<HistoryItemChannelMute>("mm", 64, &HistoryItem::isMute, true, &HistoryItemChannelMute::setUserMuted,
                                       &HistoryItemChannelMute::userMuted),
        kindOf<HistoryItemChannelUnMute>("umm", 128, &HistoryItem::isUnMute, false,
                                         &HistoryItemChannelUnMute::setUserUnMuted,
                                         &HistoryItemChannelUnMute::userUnMuted),
        kindOf<HistoryItemChannelKick>("km", 256, &HistoryItem::isKick, false, &HistoryItemChannelKick::setUserKicked,
                                       &HistoryItemChannelKick::userKicked),
        kindOf<HistoryItemAddModerator>("amm", 512, &HistoryItem::isAddModerator, false,
                                        &HistoryItemAddModerator::setUserPromoted,
                                        &HistoryItemAddModerator::userPromoted),
        kindOf<HistoryItemRemoveModerator>("rmm", 1024, &HistoryItem::isRemoveModerator, false,
                                           &HistoryItemRemoveModerator::setUserDemoted,
                                           &HistoryItemRemoveModerator::userDemoted),
        kindOf<HistoryItemAddTrust>("atm", 2048, &HistoryItem::isAddTrust, false,
                                    &HistoryItemAddTrust::setUserTrusted, &HistoryItemAddTrust::userTrusted),
        kindOf<HistoryItemRemoveTrust>("rtm", 4096, &HistoryItem::isRemoveTrust, false,
                                       &HistoryItemRemoveTrust::setUserUnTrusted,
                                       &HistoryItemRemoveTrust::userUnTrusted),
        kindOf<HistoryItemAddAdmin>("aam", 8192, &HistoryItem::isAddAdmin, false,
                                    &HistoryItemAddAdmin::setUserPromoted, &HistoryItemAddAdmin::userPromoted),
        kindOf<HistoryItemRemoveAdmin>("ram", 16384, &HistoryItem::isRemoveAdmin, false,
                                       &HistoryItemRemoveAdmin::setUserDemoted,
                                       &HistoryItemRemoveAdmin::userDemoted),
    };
    return kinds;
}

// Makes an entry with a fixed id, time and channel, leaving the four parameters as the only things
// that vary. The actor is the one who performs the action, the target the one it is done to.
std::shared_ptr<HistoryItemChannelAction> channelAction(const ChannelKind& kind, int32_t direction,
                                                        const std::string& actor, const std::string& target) {
    auto item = kind.make();
    item->setItemId(std::string(32, 'M'));
    item->setTimestamp(1700000000);
    item->setChannelName(std::string("room"));
    item->setDirection(direction);
    // An empty actor still yields an author object, one with an empty name. A test that needs no
    // author at all has to set it to null afterwards.
    item->setAuthor(ChannelUser::initWithName(actor));
    kind.setTarget(*item, target);
    return item;
}

// Each kind is written in both directions, read into a fresh entry and written again. Comparing
// the second row with the first as a whole also covers columns that have no expectation of their
// own.
TEST_F(HistoryActionTest, ChannelActionsRoundTripEveryKindBothWays) {
    for (const ChannelKind& kind : channelKinds()) {
        for (int32_t direction : {0, 1}) {
            SCOPED_TRACE(kind.typeString + (direction ? " in" : " out"));
            auto item = channelAction(kind, direction, "mod", "target");
            EXPECT_EQ(item->type(), kind.code);
            EXPECT_TRUE(kind.predicate(*item));
            EXPECT_TRUE(item->contactChannel());
            // Holds for direction 1 as well, so the side an action came from has to be read from
            // direction() and not from isIncoming().
            EXPECT_FALSE(item->isIncoming());
            HistoryRow row = item->serializeDb();
            EXPECT_EQ(row.type, kind.typeString);
            // The author column holds the channel, not the acting user. For direction 1 the actor
            // "mod" goes to the from column, for direction 0 to the to column, and the other one
            // stays unset. The target is kept in channelUser.
            EXPECT_EQ(row.author, "room");
            EXPECT_EQ(row.channelUser, "target");
            EXPECT_EQ(row.int7, 1);
            EXPECT_EQ(direction ? row.from : row.to, "mod");
            EXPECT_EQ(direction ? row.to : row.from, std::nullopt);

            // A new entry of the same kind, so that whatever it reports afterwards can come only
            // from the row.
            auto back = kind.make();
            ASSERT_TRUE(back->restoreDb(&row));
            EXPECT_EQ(back->channelName(), "room");
            EXPECT_EQ(back->direction(), direction);
            EXPECT_EQ(back->author()->name(), "mod");
            EXPECT_EQ(kind.target(*back), "target");
            row.alertMessage = "";  // a missing text comes back empty
            EXPECT_EQ(back->serializeDb(), row);
        }
    }
}

TEST_F(HistoryActionTest, ChannelActionEdgeRows) {
    // Durations are stored in whole seconds for blocks and mutes only.
    HistoryItemChannelMute mute;
    // The fraction is cut off, not rounded: 90.7 is stored as 90, where rounding would give 91.
    // The restored entry therefore reports 90 too.
    mute.setDuration(90.7);
    mute.setMuteMessage(std::string("calm down"));
    HistoryRow row = mute.serializeDb();
    EXPECT_EQ(row.duration, 90);
    EXPECT_EQ(row.alertMessage, "calm down");
    HistoryItemChannelMute restoredMute;
    ASSERT_TRUE(restoredMute.restoreDb(&row));
    EXPECT_EQ(restoredMute.duration(), 90);
    EXPECT_EQ(restoredMute.muteMessage(), "calm down");
    HistoryItemChannelKick kick;
    // The row still has the mute's type text, and the kick accepts it all the same, so restoreDb
    // doesn't refuse a row for its type. The 77 seconds are dropped, because a kick writes a
    // duration of 0.
    row.duration = 77;
    ASSERT_TRUE(kick.restoreDb(&row));
    EXPECT_EQ(kick.serializeDb().duration, 0);

    // An outgoing entry without an acting user's name comes back incoming.
    auto outgoing = channelAction(channelKinds()[0], 0, "", "target");
    row = outgoing->serializeDb();
    HistoryItemBlock back;
    ASSERT_TRUE(back.restoreDb(&row));
    EXPECT_EQ(back.direction(), 1);
    EXPECT_EQ(back.author()->name(), "");

    // Missing columns come back empty.
    HistoryRow bare;
    // A row with no column set is enough to restore from. The author becomes an object with an
    // empty name, so callers can read the name without a null check; a null row pointer is what
    // gets refused.
    HistoryItemAddTrust trust;
    ASSERT_TRUE(trust.restoreDb(&bare));
    EXPECT_EQ(trust.channelName(), "");
    EXPECT_EQ(trust.userTrusted(), "");
    EXPECT_EQ(trust.addTrustMessage(), "");
    ASSERT_TRUE(trust.author());
    EXPECT_EQ(trust.author()->name(), "");
    EXPECT_FALSE(trust.restoreDb(nullptr));
}

// Title and description follow different rules. Titles join actor and target with " > " and show
// full names or "You"; descriptions pick a message key by direction, by whether the target is the
// signed-in user and, for mutes, by whether a duration is set.
TEST_F(HistoryActionTest, ChannelActionTexts) {
    const auto& kinds = channelKinds();
    // Gives back a copy of the row. A type text that isn't in the table yields the block row, so
    // the cases below have to spell their types exactly as channelKinds does.
    auto find = [&](const std::string& type) {
        for (const auto& kind : kinds)
            if (kind.typeString == type) return kind;
        return kinds[0];
    };
    struct Case {
        std::string type;
        int32_t direction;
        std::string actor, target;
        double duration;
        std::string title, description;
    };
    // Taken from the same helper the texts use, so the expectation doesn't depend on how that
    // helper words a minute and a half. It also shows that 90.7 seconds read the same as 90.
    const std::string ninety = SystemHelper::durationStringEx(90);
    // Traced for incoming mutes by "mod": target "bob" with 0 seconds gives the "by" message, 30
    // seconds gives the key ending in "_for". With "ME" as the target the text turns to
    // "channel_muted", and with 30 seconds to "channel_muted_for". The last two rows have no
    // author: a block then puts the channel name in front of the title, while an unblock leaves
    // that place empty.
    const std::vector<Case> cases = {
        {"bm", 0, "me", "bob", 0, "You > bob", "You blocked bob"},
        {"mm", 0, "me", "bob", 90.7, "You > bob", "You muted bob for " + ninety},
        {"mm", 0, "me", "bob", 0, "You > bob", "you_muted_user"},
        {"mm", 1, "mod", "bob", 0, "Mod Full > bob", "bob muted by mod"},
        {"mm", 1, "mod", "bob", 30, "Mod Full > bob", "user_muted_on_channel_by_for"},
        {"mm", 1, "mod", "ME", 0, "Mod Full > You", "channel_muted"},
        {"mm", 1, "mod", "me", 30, "Mod Full > You", "channel_muted_for"},
        {"amm", 1, "boss", "bob", 0, "boss > bob", "bob promoted by boss"},
        {"km", 1, "mod", "Me", 0, "Mod Full > You", "Kicked from room"},
        {"bm", 1, "", "me", 0, "room > You", "channel_blocked"},
        {"um", 1, "", "me", 0, " > You", "toast_channel_unblocked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type + " " + c.target + " by " + c.actor);
        auto item = channelAction(find(c.type), c.direction, c.actor, c.target);
        // Replaces the nameless author that channelAction made with none, since the last two cases
        // are about an absent author.
        if (c.actor.empty()) item->setAuthor(nullptr);
        // Only mutes receive the case's duration. For other kinds the cast gives null and the
        // duration field of the case has no effect.
        if (auto* mute = dynamic_cast<HistoryItemChannelMute*>(item.get())) mute->setDuration(c.duration);
        EXPECT_EQ(item->generateTitle(), c.title);
        EXPECT_EQ(item->generateDescription(), c.description);
    }
}

// Matching ignores case, so "ROOM" finds the channel "room". The kind of contact counts as well: a
// user who happens to be called "room" doesn't match, nor does null.
TEST_F(HistoryActionTest, ChannelActionsMatchTheirChannel) {
    auto item = channelAction(channelKinds()[0], 1, "mod", "bob");
    item->setChannelName(std::string("ROOM"));
    auto contacts = Tovik::getClient()->getContactList();
    EXPECT_TRUE(item->matchContact(contacts->getChannel("room")));
    EXPECT_FALSE(item->matchContact(User::initWithName(std::string("room"), std::string())));
    EXPECT_FALSE(item->matchContact(nullptr));
    // The name goes back to the spelling used in the contact list before the lookup through
    // getContact, which is checked for that spelling only.
    item->setChannelName(std::string("room"));
    EXPECT_EQ(item->getContact(), contacts->getChannel("room"));
}

// Conversation entries use the columns in the same way as channel entries: the conversation id
// sits in author, and the actor in from or to. Their descriptions differ in one point, showing the
// actor's full name, "Mod Full", where channel texts show "mod".
TEST_F(HistoryActionTest, ConversationActionsRoundTrip) {
    HistoryItemConversationInvite invite;
    invite.setConversationId(std::string("conv1"));
    invite.setDirection(1);
    invite.setAuthor(ChannelUser::initWithName(std::string("mod")));
    invite.setInvitedUsers(std::string("Ann, Bob"));
    HistoryRow row = invite.serializeDb();
    EXPECT_EQ(row.type, "ci");
    EXPECT_EQ(row.author, "conv1");
    EXPECT_EQ(row.from, "mod");
    EXPECT_EQ(row.alertMessage, "Ann, Bob");
    HistoryItemConversationInvite inviteBack;
    ASSERT_TRUE(inviteBack.restoreDb(&row));
    EXPECT_EQ(inviteBack.invitedUsers(), "Ann, Bob");
    EXPECT_EQ(inviteBack.conversationId(), "conv1");
    EXPECT_EQ(inviteBack.generateTitle(), "Mod Full");
    EXPECT_EQ(inviteBack.generateDescription(), "Mod Full invited Ann, Bob");

    HistoryItemConversationRename rename;
    rename.setConversationId(std::string("conv1"));
    rename.setDirection(0);
    rename.setAuthor(ChannelUser::initWithName(std::string("me")));
    rename.setConversationName(std::string("Friends"));
    EXPECT_EQ(rename.type(), invite.type());  // one code for both kinds
    // With type() equal for both, the stored text "ci" or "cr" is what tells an invitation from a
    // renaming.
    row = rename.serializeDb();
    EXPECT_EQ(row.type, "cr");
    EXPECT_EQ(row.to, "me");
    HistoryItemConversationRename renameBack;
    ASSERT_TRUE(renameBack.restoreDb(&row));
    EXPECT_EQ(renameBack.direction(), 0);
    EXPECT_EQ(renameBack.conversationName(), "Friends");
    EXPECT_EQ(renameBack.generateTitle(), "You");
    EXPECT_EQ(renameBack.generateDescription(), "You named it Friends");

    HistoryItemConversationLeave leave;
    leave.setConversationId(std::string("conv1"));
    leave.setDirection(0);  // a leave is always told as the member's own
    leave.setAuthor(ChannelUser::initWithName(std::string("ann")));
    // Although direction 0 was set, "ann" is written to from and to stays unset, which is why the
    // entry comes back with direction 1.
    row = leave.serializeDb();
    EXPECT_EQ(row.type, "cl");
    EXPECT_EQ(row.from, "ann");
    EXPECT_EQ(row.to, std::nullopt);
    EXPECT_EQ(row.alertMessage, std::nullopt);
    HistoryItemConversationLeave leaveBack;
    ASSERT_TRUE(leaveBack.restoreDb(&row));
    EXPECT_EQ(leaveBack.direction(), 1);
    EXPECT_EQ(leaveBack.generateTitle(), "ann");
    EXPECT_EQ(leaveBack.generateDescription(), "ann left");
}

// An empty conversation name means that the name was removed, and an invitation without invited
// users is taken to be addressed to the signed-in user. The fixture has no translation for these
// messages, so the keys themselves are expected.
TEST_F(HistoryActionTest, ConversationTextsWithoutNames) {
    struct Case {
        std::string name;
        std::function<std::shared_ptr<HistoryItem>()> make;
        std::string description;
    };
    // Sets an empty name explicitly instead of leaving it unset, as a renaming that clears the
    // name would.
    auto rename = [](int32_t direction) {
        auto item = std::make_shared<HistoryItemConversationRename>();
        item->setDirection(direction);
        item->setConversationName(std::string());
        return item;
    };
    // The entries are built when the loop calls make. The first two lambdas refer to the local
    // rename helper, so the cases can't outlive this test body.
    const std::vector<Case> cases = {
        {"rename out", [&] { return rename(0); }, "you_deleted_conversation_name"},
        {"rename in", [&] { return rename(1); }, "user_deleted_conversation_name"},
        {"invite in without users",
         [] {
             auto item = std::make_shared<HistoryItemConversationInvite>();
             item->setDirection(1);
             return item;
         },
         "user_invited_you_to_conversation"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.make()->generateDescription(), c.description) << c.name;
}

// Ids are compared without regard to case: "CONV1" matches the conversation "conv1". A channel
// with the very same name is a different kind of contact and doesn't match.
TEST_F(HistoryActionTest, ConversationActionsMatchOnlyTheirConversation) {
    auto contacts = Tovik::getClient()->getContactList();
    auto conversation = Conversation::initWithId("conv1", "Friends", std::nullopt, 2, "mod", 0);
    contacts->addConversation(conversation, 0);
    HistoryItemConversationLeave leave;
    leave.setConversationId(std::string("CONV1"));
    EXPECT_TRUE(leave.matchContact(conversation));
    EXPECT_FALSE(leave.matchContact(Channel::initWithName(std::string("conv1"))));
    EXPECT_FALSE(leave.matchContact(nullptr));
    // As with channels, the lookup in the contact list is checked with the id in its stored
    // spelling.
    leave.setConversationId(std::string("conv1"));
    EXPECT_EQ(leave.getContact(), contacts->getConversation("conv1"));
}

}  // namespace
}  // namespace tovik
