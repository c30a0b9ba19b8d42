#include <gtest/gtest.h>

#include <algorithm>

#include "hub/Recents.h"
#include "hub/RecentsFile.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "contacts/Group.h"
#include "contacts/User.h"
#include "foundation/PersistentStorageImpl.h"
#include "foundation/StringHelper.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "media/ImageMessage.h"
#include "support/StoredAccount.h"
#include "voice/UnFinishedMessageList.h"

namespace tovik {
namespace {

using nlohmann::json;

// The recents of account "ann", whose contact list holds the user "bob".
class RecentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Clock::useManualTime(1700000000);
        ann = test::activateStoredAccount(std::make_shared<AccountEntry>("ann", "pw", "", false));
        hub = Tovik::getClient();
        bob = User::initWithName(std::string("bob"));
        hub->getContactList()->add(bob);
        Recents::loadRecents();
    }
    static json stored(const AccountEntry& account) {
        return PersistentStorageImpl::getInstance()->getDictionary(RecentsFile::key(account)).value_or(json());
    }
    static size_t storedRows(const AccountEntry& account) {
        const json file = stored(account);
        return file.contains("recents_list") ? file["recents_list"].size() : 0;
    }
    static void add(const std::shared_ptr<Contact>& contact, const std::string& alert = "",
                    bool checkPending = false, const std::string& historyId = "") {
        Recents::addEntry(contact, alert, true, "", "", historyId, checkPending);
    }

    std::shared_ptr<AccountEntry> ann;
    std::shared_ptr<TovikClient> hub;
    std::shared_ptr<User> bob;
};

TEST_F(RecentsTest, FileKeyIsTheAccountStemWithRecents) {
    EXPECT_EQ(RecentsFile::key(*ann), StringHelper::md5hex(ann->getFullName()) + ".recents");
}

TEST_F(RecentsTest, AddRules) {
    auto trending = Channel::initWithName(std::string("hot"));
    hub->getContactList()->addTrendingChannel(trending);
    auto waiting = User::initWithName(std::string("wai"));
    waiting->setPendingMessagesCount(2);
    hub->getContactList()->add(waiting);
    const struct {
        const char* name;
        std::shared_ptr<Contact> contact;
        bool checkPending;
        bool added;
    } cases[] = {
        {"listed user", bob, false, true},
        {"user outside the list", User::initWithName(std::string("stranger")), false, false},
        {"trending channel", Channel::initWithName(std::string("hot")), false, true},
        {"channel outside the list", Channel::initWithName(std::string("cold")), false, false},
        {"check-pending without waiting messages", User::initWithName(std::string("bob2")), true, false},
        {"check-pending with waiting messages", waiting, true, true},
    };
    hub->getContactList()->add(User::initWithName(std::string("bob2")));
    for (const auto& c : cases) {
        add(c.contact, "", c.checkPending);
        EXPECT_EQ(Recents::hasEntry(c.contact), c.added) << c.name;
    }
    EXPECT_EQ(Recents::getRecents().size(), 3u);
    for (const auto& row : Recents::getRecents()) {
        if (row.contact->name() == "hot") {
            EXPECT_EQ(row.contact, trending) << "the live trending channel";
        }
    }
}

TEST_F(RecentsTest, CheckPendingWithAnUnchangedCountKeepsTheDateButTakesTheTexts) {
    bob->setPendingMessagesCount(1);
    add(bob, "first", true, "h1");
    const double first = Recents::getEntry(bob)->date;
    kit::Clock::advance(30);
    Recents::addEntry(bob, "second", false, "pic1", "", "", true);
    auto row = *Recents::getEntry(bob);
    EXPECT_EQ(row.date, first);
    EXPECT_TRUE(row.inComing);
    EXPECT_EQ(row.alertMessage, "second");
    EXPECT_EQ(row.mediaGuid, "pic1");
    EXPECT_EQ(row.historyId, "") << "an update without a history id clears it";

    bob->setPendingMessagesCount(2);
    Recents::addEntry(bob, "third", false, "", "", "", true);
    EXPECT_GT(Recents::getEntry(bob)->date, first);
    EXPECT_FALSE(Recents::getEntry(bob)->inComing);
}

TEST_F(RecentsTest, NewRowsAreWrittenAtOnceUpdatesAtMostEveryTwentySecondsWhileSignedIn) {
    hub->setSignedIn(true);
    add(bob, "a");
    EXPECT_EQ(storedRows(*ann), 1u) << "a new row is written at once";
    add(bob, "b");
    EXPECT_EQ(stored(*ann)["recents_list"][0]["alert"], "a") << "an update within 20 s waits";
    EXPECT_TRUE(Recents::isDirty());
    kit::Clock::advance(21);
    add(bob, "c");
    EXPECT_EQ(stored(*ann)["recents_list"][0]["alert"], "c");
    EXPECT_FALSE(Recents::isDirty());

    hub->setSignedIn(false);
    add(bob, "d");
    EXPECT_EQ(stored(*ann)["recents_list"][0]["alert"], "d") << "signed out: at once";
}

TEST_F(RecentsTest, UpdatingTheHistoryIdMarksTheListDirty) {
    hub->setSignedIn(true);
    add(bob);
    EXPECT_FALSE(Recents::isDirty());
    EXPECT_TRUE(Recents::updateEntry(bob, "hist-1"));
    EXPECT_TRUE(Recents::isDirty());
    EXPECT_FALSE(Recents::updateEntry(User::initWithName(std::string("nobody")), "x"));
    Recents::saveRecents();
    EXPECT_EQ(stored(*ann)["recents_list"][0]["history_id"], "hist-1");
}

TEST_F(RecentsTest, AnAccountSwitchWritesDirtyRowsUnderTheirOwnAccount) {
    hub->setSignedIn(true);
    add(bob, "first");
    add(bob, "changed");  // dirty: within 20 s of the last save
    auto carl = test::activateStoredAccount(std::make_shared<AccountEntry>("carl", "pw", "", false));
    {
        kit::log::Capture log;
        Recents::saveRecents();
        EXPECT_TRUE(log.contains("[Recents]: Different account - Not saving"));
    }
    EXPECT_TRUE(Recents::isDirty());
    EXPECT_EQ(stored(*ann)["recents_list"][0]["alert"], "first");
    Recents::loadRecents();
    EXPECT_EQ(stored(*ann)["recents_list"][0]["alert"], "changed") << "written under ann's key before the switch";
    EXPECT_EQ(storedRows(*carl), 0u);
    EXPECT_TRUE(Recents::getRecents().empty());

    test::activateStoredAccount(ann);
    Recents::loadRecents();
    ASSERT_EQ(Recents::getRecents().size(), 1u);
    EXPECT_EQ(Recents::getRecents()[0].alertMessage, "changed");
    kit::log::Capture log;
    Recents::loadRecents();
    EXPECT_TRUE(log.contains("Recents: loadRecents - Not re-loading recents of ann"));
}

TEST_F(RecentsTest, FileRoundTrip) {
    const json file = {{"recents_list",
                        json::array({{{"name", "bob"}, {"type", 0}, {"date", 1600000000.75}, {"incoming", true},
                                      {"alert", "hi"}, {"media_guid", "m1"}, {"author", "au"}, {"history_id", "h"},
                                      {"latitude", 1.5}, {"longitude", -2.5}, {"accuracy", 10.0},
                                      {"isLocation", true}},
                                     {{"name", "c##9"}, {"type", 4}, {"conversation_name", "Trip"},
                                      {"participants", {"ann", "bob"}}, {"users_count", 3}, {"invited_by", "bob"},
                                      {"invited_on", 1234}, {"historyEnabled", false}},
                                     {{"name", "odd"}, {"type", 9}},
                                     {{"name", 5}, {"type", "x"}, {"date", "soon"}},
                                     "not a row"})}};
    auto rows = RecentsFile::parse(file);
    ASSERT_EQ(rows.size(), 3u) << "the unknown kind and the non-row are left out";
    EXPECT_EQ(rows[0]->date, 1600000000) << "whole seconds";
    EXPECT_TRUE(rows[0]->historyEnabled) << "absent reads as YES";
    EXPECT_TRUE(rows[0]->isLocation);
    EXPECT_EQ(rows[0]->latitude, 1.5);
    auto conversation = std::dynamic_pointer_cast<Conversation>(rows[1]->contact);
    ASSERT_NE(conversation, nullptr);
    EXPECT_EQ(conversation->conversationName(), "Trip");
    EXPECT_EQ(conversation->invitedOn(), 1234);
    EXPECT_FALSE(rows[1]->historyEnabled);
    EXPECT_EQ(rows[2]->contact->name(), std::nullopt);
    EXPECT_EQ(rows[2]->date, 0);

    kit::log::Capture log;
    const json written = RecentsFile::serialize(rows);
    ASSERT_EQ(written["recents_list"].size(), 2u) << "the row without a name is skipped";
    EXPECT_TRUE(log.contains("[Recents] saveRecents: Invalid Entry"));
    auto again = RecentsFile::parse(written);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0]->alertMessage, "hi");
    EXPECT_EQ(again[0]->mediaGuid, "m1");
    EXPECT_EQ(again[0]->accuracy, 10.0);
    EXPECT_EQ(written["recents_list"][1]["participants"], json({"ann", "bob"}));
    EXPECT_EQ(written["recents_list"][1]["users_count"], 3);

    EXPECT_TRUE(RecentsFile::parse(json::array()).empty());
    EXPECT_TRUE(RecentsFile::parse({{"recents_list", 3}}).empty());
}

TEST_F(RecentsTest, RemovingARowResetsTheContactsWaitingMessages) {
    bob->setPendingMessagesCount(3);
    add(bob);
    Recents::removeEntry(bob);
    EXPECT_FALSE(Recents::hasEntry(bob));
    EXPECT_EQ(bob->getPendingMessagesCount(), 0);
    EXPECT_TRUE(Recents::isDirty());
}

TEST_F(RecentsTest, APictureStillRetriedWhileSignedInAddsNoRow) {
    auto picture = std::make_shared<ImageMessage>("pic1");
    picture->setRetries(1);
    Tovik::getUnFinishedMessageList()->add(picture);
    hub->setSignedIn(true);
    Recents::addEntry(bob, "", true, "pic1", "", "", false);
    EXPECT_FALSE(Recents::hasEntry(bob));
    hub->setSignedIn(false);
    Recents::addEntry(bob, "", true, "pic1", "", "", false);
    EXPECT_TRUE(Recents::hasEntry(bob)) << "signed out the row is added";
}

TEST_F(RecentsTest, EnterpriseChannelRowsFollowTheirChannelKind) {
    Version::setMesh(true);
    auto group = GroupChannel::initWithName(std::string("ops"));
    hub->getContactList()->add(group);
    const auto live = Recents::getRealContact(Channel::initWithName(std::string("ops")));
    EXPECT_EQ(live, group) << "a stored channel that is now a group channel";
    RecentEntry gone;
    gone.contact = Channel::initWithName(std::string("closed"));
    EXPECT_FALSE(Recents::isAvailable(gone));
    RecentEntry user;
    user.contact = bob;
    EXPECT_TRUE(Recents::isAvailable(user));
    Version::setMesh(false);
    EXPECT_TRUE(Recents::isAvailable(gone));
}

TEST_F(RecentsTest, OrderIsNewestFirstAndAStrictWeakOrder) {
    const auto compare = Recents::getReCompare();
    std::vector<RecentEntry> rows;
    for (double date : {5.0, 0.0, 9.0, 5.0, 0.0, 1.0, 9.0, 5.0}) {
        RecentEntry row;
        row.date = date;
        rows.push_back(row);
    }
    for (const auto& a : rows) {
        EXPECT_EQ(compare(a, a), 0) << "irreflexive";
        for (const auto& b : rows) EXPECT_EQ(compare(a, b).sign(), -compare(b, a).sign()) << "asymmetric";
    }
    std::sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return compare(a, b) < 0; });
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.date > b.date; }));
    EXPECT_EQ(rows.back().date, 0) << "rows without a date last";

    hub->getContactList()->add(User::initWithName(std::string("eve")));
    add(bob);
    kit::Clock::advance(5);
    add(hub->getContactList()->getContact("eve", 0));
    EXPECT_EQ(Recents::getLastEntry()->contact->name(), "eve");
}

}  // namespace
}  // namespace tovik
