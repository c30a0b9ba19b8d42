/*
 * Checks how a contact list is read from a sign-in or stored JSON document and written back.
 * loadContacts takes the document and two arrays, the names of owned channels and of moderated
 * ones; it builds contacts, groups from tags, side lists, invites and a timestamp. toJSON and
 * toJSONText write the same document as an object and as text, and the two must agree to the byte.
 * A reload carries some state over from the contacts already held, and an unreadable document
 * leaves the list as it was. The mesh flag selects the enterprise edition, which reads and writes
 * a different set of keys.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "contacts/ContactList.h"
#include "contacts/Crosslink.h"
#include "contacts/Group.h"
#include "contacts/PendingCommand.h"
#include "foundation/Version.h"
#include "history/HistoryItem.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "signin/AccountManager.h"
#include "support/StoredAccount.h"

namespace tovik {
namespace {

using nlohmann::json;

// Shows each contact as "name/type", so one comparison covers order, names and types. The types
// met here are 0 for users, 1 for channels, 2 for groups and 3 for group channels.
std::vector<std::string> names(const std::vector<std::shared_ptr<Contact>>& contacts) {
    std::vector<std::string> result;
    for (const auto& contact : contacts) result.push_back(contact->name().value_or("") + "/" + std::to_string(contact->cType()));
    return result;
}

std::vector<std::string> texts(const std::shared_ptr<ContactList::Names>& list) { return list->getArray(); }

// A consumer sign-in document with one of everything the stored form holds.
json consumerDocument() {
    // Several values come in more than one accepted form: the longitude as a text, tags as objects
    // or plain strings, "channel" as true or 1, and a null full name.
    return json::parse(R"({
        "contact_list": [
            {"name": "ann", "full_name": "Ann Lee", "latitude": 1.5, "longitude": "-2.25",
             "tags": [{"name": "Team"}, "Family"]},
            {"name": "bob", "full_name": null, "awaiting_auth": true, "tags": ["Team"]},
            {"name": "News", "channel": true, "full_name": "ignored", "passhash": "ph1", "passwordOnlyHash": "po1",
             "connected": false, "images": false, "muted_list": ["troll"]},
            {"name": "Open", "channel": 1}
        ],
        "clts": 1700000000,
        "ignore_list": [{"name": "spam"}, "junk"],
        "blocked_channels_list": [{"name": "Zed"}, {"name": "Alpha"}],
        "invite_list": [{"channelname": "Club", "invitedby": "carl", "passwordhash": "h", "ts": 1600000000.0}],
        "outgoing_channel_invite_list": [{"channelname": "Club", "userinvited": "dora"}],
        "outgoing_contact_invite_list": [{"code": "OUT1", "timestamp": 1700000000, "remaining": 2}],
        "incoming_contact_invite_list": [{"code": "IN1", "timestamp": 1700000000, "username": "eve"}],
        "muted_list": ["loud"]
    })");
}

class ContactListStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set 100 seconds after the document's own "clts", so a value taken from the load time can
        // be told from one that was read.
        kit::Clock::useManualTime(1700000100);
        test::activateStoredAccount(std::make_shared<AccountEntry>("me", "", false));
    }
    // Runs even when an ASSERT ends a test early, so the enterprise edition never leaks into the
    // next test.
    void TearDown() override { Version::setMesh(false); }
    ContactList list;
};

TEST_F(ContactListStoreTest, ConsumerSignInDocumentToModelAndBack) {
    // The second argument makes "Open" an owned channel, and the third makes the user a moderator
    // of "News".
    list.loadContacts(consumerDocument(), json::array({"Open"}), json::array({"News"}));

    // The order ignores case and mixes the kinds. "Family" and "Team" have no item of their own;
    // they exist because users carry them as tags.
    EXPECT_EQ(names(list.getContactsDirect()),
              (std::vector<std::string>{"ann/0", "bob/0", "Family/2", "News/1", "Open/1", "Team/2"}));
    auto ann = list.getUser("ann");
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->fullName(), "Ann Lee");
    EXPECT_FLOAT_EQ(ann->latitude(), 1.5f);
    EXPECT_FLOAT_EQ(ann->longitude(), -2.25f);
    // Without "awaiting_auth" a user counts as authorized.
    EXPECT_TRUE(ann->authorized());
    EXPECT_FALSE(list.getUser("bob")->authorized());
    // A null full name is read as an empty one.
    EXPECT_EQ(list.getUser("bob")->fullName(), "");
    EXPECT_EQ(list.getGroup("Team")->getCount(), 2);
    auto news = list.getChannel("News");
    EXPECT_EQ(news->passwordHash(), "ph1");
    EXPECT_EQ(news->passwordOnlyHash(), "po1");
    EXPECT_FALSE(news->isEnabled());
    EXPECT_FALSE(news->allowImages());
    EXPECT_TRUE(news->isModerator());
    EXPECT_TRUE(list.getChannel("Open")->isEnabled());
    EXPECT_TRUE(list.getChannel("Open")->isMine());
    EXPECT_DOUBLE_EQ(list.getTimeStamp(), 1700000000);
    EXPECT_EQ(texts(list.getIgnores()), (std::vector<std::string>{"spam", "junk"}));
    // The name muted in the "News" item joins the account's single list, ahead of the account's
    // own entry.
    EXPECT_EQ(texts(list.getMutedUsers()), (std::vector<std::string>{"troll", "loud"}));
    // Blocked names are found without regard to case: the document says "Zed".
    EXPECT_TRUE(list.isChannelBlocked("zed"));
    ASSERT_EQ(list.getIncomingChannelInvites()->size(), 1);
    EXPECT_DOUBLE_EQ(list.getIncomingChannelInvites()->get(0)->timeStamp(), 1600000000);
    EXPECT_DOUBLE_EQ(list.getOutgoingChannelInvites()->get(0)->timeStamp(), 1700000100);  // the load time
    EXPECT_EQ(list.getOutgoingContactInvite("OUT1")->remaining(), 2);
    EXPECT_EQ(list.getIncomingContactInvite("IN1")->username(), "eve");
    EXPECT_FALSE(list.loadFailed());

    // The stored form, exactly: groups become tags, a channel's muted names live on
    // in the account's list, blocked channels in the order they were blocked.
    json expected = json::parse(R"({
        "contact_list": [
            {"name": "ann", "full_name": "Ann Lee", "latitude": 1.5, "longitude": -2.25,
             "tags": [{"name": "Family"}, {"name": "Team"}]},
            {"name": "bob", "full_name": "", "awaiting_auth": true, "latitude": 0.0, "longitude": 0.0,
             "tags": [{"name": "Team"}]},
            {"name": "News", "full_name": "", "channel": true, "connected": false, "images": false,
             "passhash": "ph1", "passwordOnlyHash": "po1"},
            {"name": "Open", "full_name": "", "channel": true, "connected": true, "images": true}
        ],
        "ignore_list": [{"name": "spam"}, {"name": "junk"}],
        "blocked_channels_list": [{"name": "Zed"}, {"name": "Alpha"}],
        "invite_list": [{"channelname": "Club", "invitedby": "carl", "passwordhash": "h", "ts": 1600000000.0}],
        "outgoing_channel_invite_list": [{"channelname": "Club", "passwordhash": "", "userinvited": "dora"}],
        "incoming_contact_invite_list": [{"code": "IN1", "username": "eve", "timestamp": 1700000000.0}],
        "outgoing_contact_invite_list": [{"code": "OUT1", "timestamp": 1700000000.0, "remaining": 2}],
        "muted_list": ["troll", "loud"],
        "clts": 1700000000.0
    })");
    // Values come back in one form only: a numeric longitude, tags as objects in group order, and
    // an empty full name for "News" although its item had one.
    json stored = list.toJSON();
    EXPECT_EQ(stored, expected) << stored.dump(1);
    EXPECT_EQ(list.toJSONText(), stored.dump()) << "the text is the document's own dump";

    // The stored form read back writes the same document.
    ContactList reloaded;
    // Goes through text and back, as a stored document would. The name arrays are null, so
    // ownership has no source here.
    reloaded.loadContacts(json::parse(stored.dump()), nullptr, nullptr);
    EXPECT_EQ(reloaded.toJSON(), expected);
    EXPECT_FALSE(reloaded.getChannel("Open")->isMine());  // only the sign-in reply says so
}

TEST_F(ContactListStoreTest, TheStoredTextEscapesAndNumbersAsTheDocumentsDump) {
    list.loadContacts(json::parse(R"({"contact_list": [
        {"name": "q\"uote", "full_name": "back\\slash\nline\ttab\u0001\u007f", "latitude": 0.1, "longitude": -1e-7},
        {"name": "accent", "full_name": "Zoë 日本 \ud83d\ude00", "latitude": 89.99999, "longitude": 123456.78},
        {"name": "minus", "full_name": "", "latitude": -0.0, "longitude": 3.4e38}
    ], "clts": 12})"),
                      nullptr, nullptr);
    const std::string text = list.toJSONText();
    // Holds only if the writer escapes, formats numbers and orders keys as the JSON library does:
    // the library keeps object keys sorted, so parsing and dumping would expose any difference.
    EXPECT_EQ(text, json::parse(text).dump());
    EXPECT_EQ(json::parse(text)["contact_list"].size(), 3u);
}

// The stored text against the dump of the document it stands for, over lists of
// every item kind and field, escapes (also past the first eight bytes of a text and
// in its last few), invalid UTF-8, empty lists, and groups whose members are the
// list's own objects, other objects of the same ids, or both.
TEST_F(ContactListStoreTest, TheStoredTextIsTheDumpOfTheDocument) {
    // The expected document is written out by hand, so both writers are checked against it and not
    // merely against each other.
    struct Case {
        const char* what;
        std::function<void(ContactList&)> build;
        json document;  // what the text stands for
    };
    auto user = [](ContactList& list, const std::string& name, const std::string& fullName) {
        auto made = User::initWithName(name, fullName);
        list.add(made);
        return made;
    };
    auto group = [](ContactList& list, const std::string& name, const std::vector<std::shared_ptr<User>>& members) {
        auto made = Group::initWithName(name);
        for (const auto& member : members) made->addContact(member);
        list.add(made);
    };
    // The first case shows what is always written: "clts" and "contact_list" appear even for an
    // empty list, while the side lists appear only when they hold something.
    const Case cases[] = {
        {"an empty list", [](ContactList&) {}, json::parse(R"({"clts": 0.0, "contact_list": []})")},
        {"users, channels and groups with every field",
         [&](ContactList& list) {
             auto ann = user(list, "ann", "Ann Lee");
             ann->setLatitude(1.5f);
             // A float widened directly to double would print as -0.10000000149011612. The
             // expected text has -0.1, so the writer must go by the float's own short decimal
             // form.
             ann->setLongitude(-0.1f);
             auto bob = user(list, "bob", "");
             bob->setAuthorized(false);
             auto cy = user(list, "cy", "Cy");
             auto news = Channel::initWithName(std::string("News"));
             news->setPasswordHash(std::string("ph1"));
             news->setPasswordOnlyHash(std::string("po1"));
             news->setIsEnabled(false);
             news->setAllowImages(false);
             list.add(news);
             list.add(Channel::initWithName(std::string("Open")));
             // "bob" is added twice but must get the tag once. Tags follow group order, so "ann"
             // shows "Family" before "Team" although "Team" was made first.
             group(list, "Team", {bob, ann, bob});
             group(list, "Family", {ann});
             // Groups are stored only as tags of their members, so a group without members leaves
             // nothing in the document.
             group(list, "Empty", {});
             list.addIgnore("spam");
             list.addMuted("loud");
             list.addBlockedChannel("Zed");
             list.setTimeStamp(1700000000);
         },
         json::parse(R"({"clts": 1700000000.0, "ignore_list": [{"name": "spam"}], "muted_list": ["loud"],
             "blocked_channels_list": [{"name": "Zed"}], "contact_list": [
             {"name": "ann", "full_name": "Ann Lee", "latitude": 1.5, "longitude": -0.1,
              "tags": [{"name": "Family"}, {"name": "Team"}]},
             {"name": "bob", "full_name": "", "awaiting_auth": true, "latitude": 0.0, "longitude": 0.0,
              "tags": [{"name": "Team"}]},
             {"name": "cy", "full_name": "Cy", "latitude": 0.0, "longitude": 0.0},
             {"name": "News", "full_name": "", "channel": true, "connected": false, "images": false,
              "passhash": "ph1", "passwordOnlyHash": "po1"},
             {"name": "Open", "full_name": "", "channel": true, "connected": true, "images": true}]})")},
        {"escapes in every text, early, late and past the first word",
         [&](ContactList& list) {
             auto quote = user(list, "a\"b", "full name with \"quote\"");
             // The backslash is the eleventh byte, which puts it past the first eight and at the
             // very end of the text.
             auto slash = user(list, "back\\slash", "0123456789\\");
             // The space after \x1f matters: a hex escape takes every hex digit that follows, so
             // the "e" of "end" would become part of it. 0x1f is written as an escape, while 0x7f
             // is written as it is.
             auto control = user(list, "ctl\x01", "tab\there\nline\x1f end\x7f");
             auto accents = user(list, "zo\xc3\xab", "Zo\xc3\xab \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80");
             auto news = Channel::initWithName(std::string("News"));
             news->setPasswordHash(std::string("p\"h"));
             list.add(news);
             group(list, "Te\"am \xc3\xa9quipe", {quote, slash, control, accents});
         },
         json::parse(R"({"clts": 0.0, "contact_list": [
             {"name": "a\"b", "full_name": "full name with \"quote\"", "latitude": 0.0, "longitude": 0.0,
              "tags": [{"name": "Te\"am \u00e9quipe"}]},
             {"name": "back\\slash", "full_name": "0123456789\\", "latitude": 0.0, "longitude": 0.0,
              "tags": [{"name": "Te\"am \u00e9quipe"}]},
             {"name": "ctl\u0001", "full_name": "tab\there\nline\u001f end\u007f", "latitude": 0.0,
              "longitude": 0.0, "tags": [{"name": "Te\"am \u00e9quipe"}]},
             {"name": "News", "full_name": "", "channel": true, "connected": true, "images": true, "passhash": "p\"h"},
             {"name": "zo\u00eb", "full_name": "Zo\u00eb \u65e5\u672c \ud83d\ude00", "latitude": 0.0,
              "longitude": 0.0, "tags": [{"name": "Te\"am \u00e9quipe"}]}]})")},
        {"invalid UTF-8 as the replacing dump writes it",
         [&](ContactList& list) {
             // 0xff can't occur in UTF-8, and 0xe6 0x97 is a three-byte character cut after two
             // bytes. Each becomes a single U+FFFD.
             auto bad = user(list, "bad\xff", "cut \xe6\x97");
             // 0xc3 announces a second byte that never comes. It alone is replaced, and the "("
             // after it has to survive.
             group(list, "\xc3(", {bad});
         },
         json::parse(R"({"clts": 0.0, "contact_list": [
             {"name": "bad\ufffd", "full_name": "cut \ufffd", "latitude": 0.0, "longitude": 0.0,
              "tags": [{"name": "\ufffd("}]}]})")},
        {"a text longer than the writer gathers at once",
         [&](ContactList& list) { user(list, "long", std::string(1500, 'x')); },
         json{{"clts", 0.0},
              {"contact_list", json::array({json{{"name", "long"},
                                                 {"full_name", std::string(1500, 'x')},
                                                 {"latitude", 0.0},
                                                 {"longitude", 0.0}}})}}},
        {"members that are other objects of the listed users' ids",
         [&](ContactList& list) {
             auto ann = user(list, "ann", "");
             user(list, "bob", "");
             group(list, "Team", {ann});
             // "BOB" is a separate object, but its id equals that of the listed "bob", who
             // therefore gets the tag. "zed" matches nobody in the list, so it adds neither a tag
             // nor a contact.
             group(list, "Kept", {User::initWithName(std::string("BOB")), User::initWithName(std::string("zed"))});
         },
         json::parse(R"({"clts": 0.0, "contact_list": [
             {"name": "ann", "full_name": "", "latitude": 0.0, "longitude": 0.0, "tags": [{"name": "Team"}]},
             {"name": "bob", "full_name": "", "latitude": 0.0, "longitude": 0.0, "tags": [{"name": "Kept"}]}]})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ContactList built;
        c.build(built);
        const std::string text = built.toJSONText();
        EXPECT_EQ(text, c.document.dump());
        // A default dump throws on invalid UTF-8, so for that case toJSON must already hold the
        // replaced text.
        EXPECT_EQ(text, built.toJSON().dump());
    }
}

TEST_F(ContactListStoreTest, EnterpriseSignInDocumentToModelAndBack) {
    Version::setMesh(true);
    test::activateStoredAccount(std::make_shared<AccountEntry>("me", "acme", true));
    // Held before the load, to show that an enterprise document with its own "ignore_list" leaves
    // this list alone.
    list.addIgnore("kept");
    // Gives the load an existing link to update; the pointer kept on the next line tells an update
    // from a replacement.
    list.addCrosslink(Crosslink::create("X1", std::string("Old Co"), std::nullopt));
    auto heldLink = list.getCrosslink("X1");
    // The whole account sits under "buddy_list" here. Among its crosslinks are one without
    // parameters, one with an empty id and a repeat of "X1".
    json document = json::parse(R"({"buddy_list": {
        "full_name": "Me Myself", "job_title": "Boss",
        "company_profile": {"company_logo": "http://logo", "company_name": "Acme"},
        "crosslinks": [{"id": "X1", "params": {"company_name": "New Co"}}, {"id": "X2"}, {"id": ""}, {"id": "X1"}],
        "contact_list": [
            {"name": "ann", "job_title": "Dev", "tags": ["Ops"]},
            {"name": "Hub", "channel": true, "shared_with": ["X2", "X1", "X9"]},
            {"name": "Spoke", "channel": true, "crosslink": "x2", "muted_list": ["troll"]}
        ],
        "channels_settings": [
            {"channel": "Hub", "settings": {"listen_only": true, "allow_alerts": 1}},
            {"channel": "Ops", "settings": {}},
            {"channel": "Spoke", "settings": "bad"}
        ],
        "ignore_list": ["ignored in this edition"],
        "clts": 5
    }})");
    list.loadContacts(document, nullptr, nullptr);

    // In this edition the tag "Ops" makes a group channel, type 3, and not a group of type 2.
    EXPECT_EQ(names(list.getContactsDirect()), (std::vector<std::string>{"ann/0", "Hub/1", "Ops/3", "Spoke/1"}));
    EXPECT_EQ(list.meshFullName(), "Me Myself");
    EXPECT_EQ(list.meshJobTitle(), "Boss");
    EXPECT_EQ(list.meshCompanyName(), "Acme");
    EXPECT_EQ(list.meshCompanyLogo(), "http://logo");
    EXPECT_EQ(list.getUser("ann")->jobTitle(), "Dev");
    EXPECT_EQ(list.getCrosslink("X1"), heldLink);  // updated in place
    // The second "X1" entry carries no parameters and must not wipe the name set by the first.
    EXPECT_EQ(heldLink->getCompany(), "New Co");
    ASSERT_NE(list.getCrosslink("X2"), nullptr);
    auto hub = list.getChannel("Hub");
    // Three ids are listed, but "X9" has no crosslink and is left out. The ASSERT keeps the index
    // below within range.
    ASSERT_EQ(hub->getOutgoingCrosslinks()->size(), 2u);
    EXPECT_EQ((*hub->getOutgoingCrosslinks())[0]->getId(), "X1");  // in identifier order
    EXPECT_EQ(hub->getIncomingCrosslink(), nullptr);
    // The item says "x2", so crosslink ids are matched without regard to case.
    EXPECT_EQ(list.getChannel("Spoke")->getIncomingCrosslink(), list.getCrosslink("X2"));
    EXPECT_TRUE(hub->getOptionListenOnly());
    // The number 1 works as true for an option; an option that is missing, such as the next one,
    // stays at the channel's default.
    EXPECT_TRUE(hub->getOptionAllowAlerts());
    EXPECT_FALSE(hub->getOptionNoDisconnect());
    EXPECT_TRUE(list.getGroupChannel("Ops")->getOptionNoDisconnect());  // a group channel's default
    EXPECT_TRUE(list.meshConnectedListContainsChannel("Hub"));            // auto-connect is on
    EXPECT_TRUE(list.meshConnectedListContainsChannel("Spoke"));
    EXPECT_EQ(texts(list.getIgnores()), std::vector<std::string>{"kept"});  // side lists untouched
    EXPECT_EQ(texts(list.getMutedUsers()), std::vector<std::string>{"troll"});
    EXPECT_DOUBLE_EQ(list.getTimeStamp(), 5);

    // The enterprise edition writes neither its own keys nor the side lists.
    json expected = json::parse(R"({
        "contact_list": [
            {"name": "ann", "full_name": "", "latitude": 0.0, "longitude": 0.0, "tags": [{"name": "Ops"}]},
            {"name": "Hub", "full_name": "", "channel": true, "connected": true, "images": true},
            {"name": "Ops", "full_name": "", "channel": true, "connected": true, "images": true},
            {"name": "Spoke", "full_name": "", "channel": true, "connected": true, "images": true}
        ],
        "clts": 5.0
    })");
    // "Ops" appears twice: as an item of its own, since it is a channel here, and as a tag of
    // "ann".
    EXPECT_EQ(list.toJSON(), expected) << list.toJSON().dump(1);
}

// A loaded list answers lookups from the keys it read; a contact renamed or
// retyped afterwards must not be found under what it was.
TEST_F(ContactListStoreTest, LookupsAfterALoadFollowRenames) {
    ContactList list;
    list.loadContacts(consumerDocument(), nullptr, nullptr);
    auto ann = list.getUser("ANN");
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(list.getUser("nobody"), nullptr);

    ann->setName(std::string("Ann"));  // the same key: still found by both spellings
    EXPECT_EQ(list.getUser("ann"), ann);
    ann->setName(std::string("amy"));  // still first in the order
    // The key read at load time still says "ann", so a hit on it must be checked against the
    // contact's present name.
    EXPECT_EQ(list.getUser("ann"), nullptr);
    EXPECT_EQ(list.getUser("amy"), ann);

    auto bob = list.getUser("bob");
    ASSERT_NE(bob, nullptr);
    // Changes the type and not the name, so the lookup has to check the contact's present type as
    // well.
    bob->setCType(ContactTypeGroup);
    EXPECT_EQ(list.getUser("bob"), nullptr);
}

TEST_F(ContactListStoreTest, WhatAReloadCarriesOverFromTheHeldList) {
    // One reload: hold prepares the list, item is the only contact of the document loaded over it,
    // and check looks at the result.
    struct Case {
        const char* what;
        std::function<void(ContactList&)> hold;
        json item;
        std::function<void(const ContactList&)> check;
    };
    auto channelItem = [](json extra) {
        json item{{"name", "News"}, {"channel", true}};
        item.update(extra);
        return item;
    };
    // Prepares a list with one channel. It is held as "news" while the document says "News", so
    // the carry-over has to match names without regard to case.
    auto heldChannel = [](std::function<void(Channel&)> set) {
        // The setter is captured by value because the returned function outlives this call; a
        // reference to the parameter would dangle.
        return [set](ContactList& held) {
            auto channel = Channel::initWithName(std::string("news"));
            set(*channel);
            held.add(channel);
        };
    };
    const Case cases[] = {
        {"a held channel's password hash wins over the item's",
         heldChannel([](Channel& c) { c.setPasswordHash(std::string("old")); }), channelItem({{"passhash", "new"}}),
         [](const ContactList& l) { EXPECT_EQ(l.getChannel("News")->passwordHash(), "old"); }},
        {"a held channel's presence stays", heldChannel([](Channel& c) { c.setStatus(ContactStatusOnline); }),
         channelItem(json::object()), [](const ContactList& l) { EXPECT_EQ(l.getChannel("News")->status(), ContactStatusOnline); }},
        {"the item's connected flag wins", heldChannel([](Channel& c) { c.setIsEnabled(false); }),
         channelItem({{"connected", true}}), [](const ContactList& l) { EXPECT_TRUE(l.getChannel("News")->isEnabled()); }},
        {"without one the held flag stays", heldChannel([](Channel& c) { c.setIsEnabled(false); }), channelItem(json::object()),
         [](const ContactList& l) { EXPECT_FALSE(l.getChannel("News")->isEnabled()); }},
        {"a held user's delivery lists stay, its presence does not",
         [](ContactList& held) {
             // The user starts online with one item to retry. After the reload the item is still
             // there, but the user is offline until presence is reported anew.
             auto user = User::initWithName(std::string("Ann"), std::string(), ContactStatusOnline);
             auto item = std::make_shared<HistoryItem>();
             item->setItemId(std::string("m1"));
             user->addRetryHistoryItem(item);
             held.add(user);
         },
         json{{"name", "ann"}},
         [](const ContactList& l) {
             auto ann = l.getUser("ann");
             EXPECT_EQ(ann->status(), ContactStatusOffline);
             EXPECT_EQ(ann->getRetryHistoryItemsCopy()->size(), 1);
             EXPECT_EQ(ann->name(), "ann");  // the document's spelling
         }},
        {"an unconfirmed change moves to the reloaded contact",
         [](ContactList& held) {
             auto user = User::initWithName(std::string("ann"));
             user->setPendingCommand(PendingCommand::initWithCommand("add_contact"));
             held.add(user);
         },
         json{{"name", "ann"}},
         [](const ContactList& l) { EXPECT_EQ(l.getUser("ann")->pendingCommand()->command, "add_contact"); }},
        {"an unconfirmed change of a contact the document lacks is dropped",
         [](ContactList& held) {
             // The document lists only "ann", so this user goes, and the waiting command with it.
             auto user = User::initWithName(std::string("gone"));
             user->setPendingCommand(PendingCommand::initWithCommand("add_contact"));
             held.add(user);
         },
         json{{"name", "ann"}}, [](const ContactList& l) { EXPECT_EQ(l.getUser("gone"), nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ContactList held;
        c.hold(held);
        // The item has to be wrapped in an explicit array, since "contact_list" is read as a list
        // of contacts.
        held.loadContacts(json{{"contact_list", json::array({c.item})}}, nullptr, nullptr);
        c.check(held);
    }
}

TEST_F(ContactListStoreTest, ACorruptStoredTextKeepsTheHeldListAndMarksItUnsaveable) {
    list.loadContacts(consumerDocument(), nullptr, nullptr);
    auto before = names(list.getContactsDirect());
    // Four ways to be unreadable: JSON null, a plain text, an array at the top, and a "buddy_list"
    // whose value is a text that doesn't parse.
    for (const json& broken : {json(), json("not a document"), json::array({1, 2}), json{{"buddy_list", "{oops"}}}) {
        SCOPED_TRACE(broken.dump());
        list.loadContacts(broken, nullptr, nullptr);
        EXPECT_TRUE(list.loadFailed());
        // The contacts, the ignore list and the timestamp must all survive, so nothing may be
        // cleared before the document is known to be readable.
        EXPECT_EQ(names(list.getContactsDirect()), before);
        EXPECT_EQ(texts(list.getIgnores()).size(), 2u);
        EXPECT_DOUBLE_EQ(list.getTimeStamp(), 1700000000);
    }
    // An empty contact array is a valid document: it does empty the list, and it clears the
    // failure mark left by the loads above.
    list.loadContacts(json{{"contact_list", json::array()}}, nullptr, nullptr);
    EXPECT_FALSE(list.loadFailed());
    EXPECT_TRUE(list.getContactsDirect().empty());

    ContactList fresh;  // a new list built from a text that did not parse
    fresh.loadContacts(nullptr, nullptr, nullptr);
    EXPECT_TRUE(fresh.loadFailed());
}

TEST_F(ContactListStoreTest, BadElementsAreSkippedAndTheRestRead) {
    // Two plain values and an item whose name is a number stand before "ann", who must still be
    // read.
    list.loadContacts(json{{"contact_list", json::array({"text", 5, {{"name", 7}}, {{"name", "ann"}}})},
                           {"blocked_channels_list", json::array({"Zed", {{"name", "Alpha"}}})}},
                      json::array({"A", {{"name", "B"}}, 3, "C"}), nullptr);
    // Owned channels that the document lacks are created from the second argument. It takes plain
    // names and objects with a name, and skips the 3.
    EXPECT_EQ(names(list.getContactsDirect()), (std::vector<std::string>{"A/1", "ann/0", "B/1", "C/1"}));
    for (const char* owned : {"A", "B", "C"}) EXPECT_TRUE(list.getChannel(owned)->isMine()) << owned;
    // Blocked channels are taken from objects only, so the plain "Zed" is skipped, whereas the
    // ignore list accepts plain strings.
    ASSERT_EQ(list.getBlockedChannels()->size(), 1);
    // The position counts accepted entries. Taken from the array index it would be 1.
    EXPECT_EQ(list.getBlockedChannels()->get(0)->position, 0);
}

TEST_F(ContactListStoreTest, DocumentEdgeCases) {
    // Has to exist before the load, or the message about the duplicate would not be captured.
    kit::log::Capture log;
    list.loadContacts(json::parse(R"({"contact_list": [
        {"name": "Bob"}, {"name": "bob"}, {"name": "Bob", "channel": true},
        {"name": "c##12ab", "channel": true}, {"name": "c##12ab"},
        {"name": "ann", "tags": [{"name": "Team"}, "Team", 5, ""]},
        {"name": "cy", "tags": ["Te\"am"]}
    ]})"),
                      nullptr, json::array({"news"}));
    // Name and type together identify a contact: "bob" repeats the user "Bob" and is dropped,
    // while the channel "Bob" stays. Of the two "c##12ab" items only the user is kept. The
    // moderated name "news" creates no channel, unlike an owned name.
    EXPECT_EQ(names(list.getContactsDirect()),
              (std::vector<std::string>{"ann/0", "Bob/0", "Bob/1", "c##12ab/0", "cy/0", "Te\"am/2", "Team/2"}));
    EXPECT_TRUE(log.contains("List Already contains: bob type: 0"));
    // "ann" carries the tag in both forms and is still one member. The tags 5 and "" make no
    // group.
    EXPECT_EQ(list.getGroup("Team")->getCount(), 1);
    EXPECT_DOUBLE_EQ(list.getTimeStamp(), 0);  // no "clts" in a new list

    json stored = list.toJSON();
    // "cy" is fifth in the list but has index 3, the fourth place, in the stored array, because
    // the user "c##12ab" is not written.
    EXPECT_EQ(stored["contact_list"][3]["tags"], json::parse(R"([{"name": "Te\"am"}])"));
    EXPECT_FALSE(stored["contact_list"][0].contains("awaiting_auth"));
    EXPECT_FALSE(stored.contains("ignore_list"));

    // The consumer edition accepts the "buddy_list" wrapper too. The load replaces the former
    // contacts instead of adding to them.
    list.loadContacts(json::parse(R"({"buddy_list": {"contact_list": [{"name": "x"}], "clts": 200}})"), nullptr,
                      nullptr);
    EXPECT_EQ(names(list.getContactsDirect()), std::vector<std::string>{"x/0"});
    list.setTimeStamp(100);
    // The timestamp only moves forward: 100 is below the loaded 200 and is ignored, while 300 is
    // taken.
    EXPECT_DOUBLE_EQ(list.getTimeStamp(), 200);
    list.setTimeStamp(300);
    EXPECT_DOUBLE_EQ(list.getTimeStamp(), 300);
}

TEST_F(ContactListStoreTest, GroupsOfTagsThatDifferInCaseOnly) {
    list.loadContacts(json::parse(R"({"contact_list": [
        {"name": "ann", "tags": ["Team"]}, {"name": "bob", "tags": ["team"]}, {"name": "cy", "tags": ["TEAM", "Team"]}
    ]})"),
                      nullptr, nullptr);
    // Each such group goes before those made before it.
    EXPECT_EQ(names(list.getContactsDirect()),
              (std::vector<std::string>{"ann/0", "bob/0", "cy/0", "TEAM/2", "team/2", "Team/2"}));
    // The lookup ignores case, so all three groups match and the first in the list is returned,
    // here "TEAM".
    EXPECT_EQ(list.getGroup("team")->name(), "TEAM");
    json items = list.toJSON()["contact_list"];
    EXPECT_EQ(items[0]["tags"], json::parse(R"([{"name": "Team"}])"));
    EXPECT_EQ(items[1]["tags"], json::parse(R"([{"name": "team"}])"));
    // While loading, tags are told apart by exact spelling: "cy" joins the existing "Team" and a
    // new "TEAM", but not "team". Each user gets back the spellings they came with.
    EXPECT_EQ(items[2]["tags"], json::parse(R"([{"name": "TEAM"}, {"name": "Team"}])"));
}

TEST_F(ContactListStoreTest, StoredTagsFollowMemberEquality) {
    auto ann = User::initWithName("ann");
    auto nameless = User::init();  // equals only itself
    list.add(ann);
    list.add(nameless);
    list.add(User::initWithName("bob"));
    auto team = Group::initWithName("Team");
    team->addContact(User::initWithName("ANN"));  // another object with the same id
    team->addContact(ann);                        // a member twice is one tag
    // Equal to nobody, so it must not pass the tag "Team" on to the nameless user in the list.
    team->addContact(User::init());               // another nameless user
    auto solo = Group::initWithName("Solo");
    solo->addContact(nameless);
    list.add(team);
    list.add(solo);

    json items = list.toJSON()["contact_list"];
    ASSERT_EQ(items.size(), 3u);
    // A user without a name is stored with an empty one and sorts first, which makes "ann" the
    // second item and "bob" the third.
    EXPECT_EQ(items[0]["name"], "");
    EXPECT_EQ(items[0]["tags"], json::parse(R"([{"name": "Solo"}])"));
    // Two members match "ann", one by id and one as the same object, and together they give one
    // tag.
    EXPECT_EQ(items[1]["tags"], json::parse(R"([{"name": "Team"}])"));
    EXPECT_FALSE(items[2].contains("tags"));
}

TEST_F(ContactListStoreTest, ModeratedChannelNamesCompareExactly) {
    list.loadContacts(json{{"contact_list", json::array({{{"name", "News"}, {"channel", true}}})}}, nullptr,
                      json::array({"news"}));
    // "news" and "News" differ in case only, and that is enough to withhold moderator status,
    // although the lookup by name would treat them as the same channel.
    EXPECT_FALSE(list.getChannel("News")->isModerator());
}

}  // namespace
}  // namespace tovik
