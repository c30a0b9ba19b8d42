/*
 * Checks how AddressbookHelper turns the people of an address book into lettered sections and
 * matches them with the users that the hub finds. A fake reader supplies the people, and an owner
 * object records the events that the helper posts to the main run loop. A test therefore starts a
 * load or a search and then runs that loop until the expected number of events has arrived.
 * Searches are answered by a local login server or by a scripted hub command, and need a finished
 * load to have anything to send.
 */
#include <gtest/gtest.h>

#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/Constants.h"
#include "wire/ClientKeyPairSource.h"
#include "hub/Tovik.h"
#include "hub/events/ContactEvents.h"
#include "hub/events/ErrorEvent.h"
#include "kit/addressbook/FakeAddressBook.h"
#include "kit/log/Log.h"
#include "kit/permissions/Permissions.h"
#include "kit/runloop/RunLoop.h"
#include "ptt/AddressbookHelper.h"
#include "signin/LoginServerConnector.h"
#include "signin/LoginServers.h"
#include "support/Eventually.h"
#include "support/Recorder.h"
#include "testnet/LoginServer.h"
#include "foundation/NetworkAddress.h"

#include <atomic>

namespace tovik {
namespace {

using nlohmann::json;
using kit::AddressBook;
using kit::AddressBookPerson;
using kit::AddressBookPhone;

AddressBookPerson person(std::optional<std::string> first, std::optional<std::string> last,
                         std::vector<std::string> emails = {}, std::vector<AddressBookPhone> phones = {}) {
    return {std::move(first), std::move(last), std::move(emails), std::move(phones)};
}

class Owner : public AddressBookDelegate {
public:
    void addressbookHelper(AddressbookHelper&, int32_t event, const std::string& message) override {
        // Runs for each event, so a delivery on another thread fails the test that caused it.
        EXPECT_TRUE(kit::RunLoop::main()->isCurrent());
        events.add({event, message});
    }
    int count(int32_t code) const {
        int n = 0;
        for (const auto& [event, message] : events.values()) n += event == code;
        return n;
    }
    test::Recorder<std::pair<int32_t, std::string>> events;
};

class AddressbookHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddressBook::setReader(book_);
        hub_->setUsername("me");
    }
    void TearDown() override { AddressBook::setReader(nullptr); }

    std::shared_ptr<AddressbookHelper> makeHelper(const std::shared_ptr<Owner>& owner) {
        auto helper = AddressbookHelper::create();
        helper->setDelegate(owner);
        return helper;
    }
    // Runs the main loop until the owner has heard the event that many times.
    static bool waitFor(const Owner& owner, int32_t event, int times = 1) {
        // Events are posted to the main loop, and the test itself runs on that thread, so a wait
        // that didn't run the loop would never see them.
        return test::eventually([&] {
            kit::RunLoop::main()->runUntilIdle();
            return owner.count(event) >= times;
        });
    }
    void load() {
        helper_->loadAddressBook();
        // The recorded events add up over a test, so a wait has to ask for the next count; asking
        // for 1 again would be met by the first load.
        ASSERT_TRUE(waitFor(*owner_, AddressbookHelper::kEventLoaded, ++loads_));
    }
    void search() {
        helper_->findTovikUsers();
        ASSERT_TRUE(waitFor(*owner_, AddressbookHelper::kEventSearchFinished, ++searches_));
    }
    std::vector<std::string> displayNames(std::size_t section) const {
        std::vector<std::string> names;
        const auto sections = helper_->phoneContacts();
        for (const auto& entry : sections.at(section)) names.push_back(entry.getDisplayName().value_or("-"));
        return names;
    }
    std::vector<std::string> foundNames() const {
        std::vector<std::string> names;
        for (const auto& user : helper_->tovikUsers().value_or(std::vector<AddressBookEntry>{}))
            names.push_back(user.tovikUserName.value_or("-"));
        return names;
    }
    std::vector<std::string> errors() const {
        std::vector<std::string> messages;
        for (const auto& [event, message] : owner_->events.values())
            if (event == AddressbookHelper::kEventError) messages.push_back(message);
        return messages;
    }

    const std::shared_ptr<TovikClient>& hub_ = Tovik::getClient();
    std::shared_ptr<kit::FakeAddressBook> book_ = std::make_shared<kit::FakeAddressBook>();
    std::shared_ptr<Owner> owner_ = std::make_shared<Owner>();
    // Built from owner_, which must therefore be declared above it.
    std::shared_ptr<AddressbookHelper> helper_ = makeHelper(owner_);
    int loads_ = 0;
    int searches_ = 0;
};

// The searches reach a plain login server of the test network through the hub's
// own user search.
class AddressbookMatchingTest : public AddressbookHelperTest {
protected:
    void SetUp() override {
        AddressbookHelperTest::SetUp();
        TovikConfig::get()->setTls(false);
        ASSERT_TRUE(server_.start());
        // Key and address are read once the server runs, and all settings have to be in place
        // before the hub starts.
        Constants::setLoginServerKey(server_.ownKey());
        Constants::setLoginServer(std::make_shared<NetworkAddress>(server_.address()));
        LoginServersConsumer::get()->setList({std::make_shared<NetworkAddress>(server_.address())});
        answer(json::object());
        hub_->start();
        // The connector may appear only some time after start(), and the next line needs it.
        ASSERT_TRUE(test::eventually([&] { return hub_->getLoginServerConnector() != nullptr; }));
        hub_->getLoginServerConnector()->setUseTLS(false);
    }
    void TearDown() override {
        ClientKeyPairSource::install(nullptr);
        AddressbookHelperTest::TearDown();
    }
    // What the server answers every search with.
    void answer(json reply) { server_.setAnswer("find_username", std::move(reply)); }
    // The bodies of the searches the server received, oldest first.
    std::vector<json> searches() const {
        std::vector<json> bodies;
        for (const auto& request : server_.requests())
            if (request.command == "find_username") bodies.push_back(json::parse(request.body));
        return bodies;
    }

    testnet::LoginServer server_;
};

TEST_F(AddressbookHelperTest, PeopleBecomeEntriesFromTheirNamesAndTheirFirstEmailOrPhone) {
    // Seven people give four entries: the two with no usable name and the one without email or
    // phone drop out. An empty first email is passed over for the next, and "(null)" as a name is
    // treated as missing.
    book_->addSource({
        person("Ann", "Lee", {"", "ann@x.org", "second@x.org"}),
        person("Solo", std::nullopt, {"solo@x.org"}),
        person("(null)", "Park", {"park@x.org"}),
        person("(null)", "(null)", {"ghost@x.org"}),
        person(std::nullopt, std::nullopt, {"none@x.org"}),
        person("No", "Contact"),
        person("Phone", "Only", {}, {{std::nullopt, "555"}}),
    });
    load();
    // The section for found users leads even while it is empty; the letters come from the last
    // names in this display order.
    ASSERT_EQ(helper_->sectionTitles(), (std::vector<std::string>{"Tovik", "L", "O", "P", "S"}));
    EXPECT_TRUE(helper_->phoneContacts()[0].empty());
    const auto lee = helper_->phoneContacts()[1][0];
    EXPECT_EQ(lee.emailAddress, "ann@x.org");
    EXPECT_EQ(lee.getDisplayName(), "Ann Lee");
    EXPECT_EQ(helper_->phoneContacts()[2][0].phoneNumber, "555");
    EXPECT_EQ(helper_->phoneContacts()[3][0].firstName, std::nullopt) << "\"(null)\" is no name";
    // A lone first name moves to the last name, so the entry still has something to be sorted
    // under.
    const auto solo = helper_->phoneContacts()[4][0];
    EXPECT_EQ(solo.lastName, "Solo");
    EXPECT_EQ(solo.firstName, std::nullopt);
    EXPECT_EQ(solo.getDisplayName(), "Solo");
    EXPECT_TRUE(helper_->loaded());
    // Counts the people read, including the three that gave no entry.
    EXPECT_EQ(helper_->count(), 7);
}

TEST_F(AddressbookHelperTest, ThePhoneIsThePrimaryOneElseTheLastMobileElseAnUnlabelledOne) {
    const std::string home = "_$!<Home>!$_", work = "_$!<Work>!$_";
    const std::string mobile = AddressBook::kMobilePhoneLabel, primary = AddressBook::kPrimaryPhoneLabel;
    struct Case {
        std::vector<AddressBookPhone> phones;
        std::optional<std::string> chosen;
    };
    // Position decides between mobiles, where the last wins; the primary wins although a mobile
    // follows it. An empty label counts as none, an empty number is passed over, and a plain
    // "Mobile" is not the platform's label and so is ignored like home and work.
    const Case cases[] = {
        {{{home, "1"}, {mobile, "2"}, {std::nullopt, "3"}}, "2"},
        {{{std::nullopt, "1"}, {home, "2"}}, "1"},
        {{{mobile, "1"}, {primary, "2"}, {mobile, "3"}}, "2"},
        {{{mobile, "1"}, {mobile, "2"}}, "2"},
        {{{home, "1"}, {work, "2"}}, std::nullopt},
        {{{"", "1"}, {std::nullopt, ""}}, "1"},
        {{{"Mobile", "1"}}, std::nullopt},
    };
    std::vector<AddressBookPerson> people;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The email keeps a person in the list even when no phone is chosen. All share one last
        // name and so one section, where the first names P0 to P6 sort in table order; entries[i]
        // then belongs to cases[i]. More than ten rows would break that, as P10 sorts before P2.
        people.push_back(person("P" + std::to_string(i), "Case", {"p" + std::to_string(i) + "@x.org"}, cases[i].phones));
    }
    book_->addSource(people);
    load();
    const auto sections = helper_->phoneContacts();
    const auto& entries = sections[1];
    ASSERT_EQ(entries.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(entries[i].phoneNumber, cases[i].chosen) << i;
}

TEST_F(AddressbookHelperTest, DuplicatesAcrossSourcesGoAndEntriesEqualAsTheirHashAgrees) {
    book_->addSource({person("Ann", "Lee", {"ann@x.org"}), person("Solo", std::nullopt, {"solo@x.org"})});
    // Ann differs from the first source only in case, so she is dropped here and the spelling read
    // first stays.
    book_->addSource({person("ANN", "lee", {"ANN@x.org"}), person("Solo", std::nullopt, {"solo@x.org"})});
    load();
    EXPECT_EQ(displayNames(1), std::vector<std::string>{"Ann Lee"});
    EXPECT_EQ(displayNames(2), (std::vector<std::string>{"Solo", "Solo"})) << "entries without a first name never equal";

    // The last name comes first here, unlike in person(). Two entries are equal when both names
    // match in any case and the email or the phone agrees as well.
    const auto a = AddressBookEntry::initWithName("Lee", "Ann", "a@x.org", "1");
    struct Case {
        AddressBookEntry other;
        bool equal;
    };
    const Case cases[] = {{AddressBookEntry::initWithName("LEE", "ann", "other@x.org", "1"), true},
                          {AddressBookEntry::initWithName("Lee", "Ann", "A@X.ORG", std::nullopt), true},
                          {AddressBookEntry::initWithName("Lee", "Anna", "a@x.org", "1"), false},
                          {AddressBookEntry::initWithName("Lee", "Ann", "b@x.org", "2"), false}};
    for (const auto& c : cases) {
        EXPECT_EQ(a.isEqual(c.other), c.equal) << c.other.getDisplayName().value_or("");
        if (c.equal) {
            // Entries may be equal through the phone alone or through the email alone, so the hash
            // can rest on neither of them. Unequal entries may share a hash, and that isn't
            // checked.
            EXPECT_EQ(a.hash(), c.other.hash());
        }
    }
}

TEST_F(AddressbookHelperTest, SectionsFollowTheNameDisplayOrder) {
    const std::vector<AddressBookPerson> people = {person("Zoe", "Adams", {"z@x.org"}), person("Bob", "Young", {"b@x.org"}),
                                                   person(std::nullopt, "Cole", {"c@x.org"}),
                                                   person("Amy", "Zed", {"a@x.org"})};
    book_->addSource(people);
    load();
    EXPECT_EQ(helper_->sectionTitles(), (std::vector<std::string>{"Tovik", "A", "C", "Y", "Z"}));

    book_ = std::make_shared<kit::FakeAddressBook>();
    // With 0 the first name leads, so Zoe Adams moves from A to Z.
    book_->setNameDisplayOrder(0);
    book_->addSource(people);
    AddressBook::setReader(book_);
    // A loaded helper doesn't read the book again, so the new reader takes effect only after an
    // unload.
    helper_->unloadAddressBook();
    load();
    EXPECT_EQ(helper_->sectionTitles(), (std::vector<std::string>{"Tovik", "A", "B", "Z", "C"}))
        << "people without a first name sort last";
    EXPECT_EQ(displayNames(1), std::vector<std::string>{"Amy Zed"});
}

TEST_F(AddressbookMatchingTest, TwelveHundredEmailsAndThreeHundredPhonesGoOutAsThreeRequests) {
    std::vector<AddressBookPerson> people;
    for (int i = 0; i < 1200; ++i) {
        std::vector<AddressBookPhone> phones;
        if (i < 300) phones.push_back({std::nullopt, "+1 (555) " + std::to_string(1000 + i)});
        // Five-digit numbers make the alphabetical order the numeric one, so p0 is sent first. A
        // block takes up to 500 addresses: 1200 split into 500, 500 and 200, the second starting
        // at p500, while the 300 phones fit into the first request whole.
        people.push_back(person("P", "Person" + std::to_string(10000 + i), {"p" + std::to_string(i) + "@x.org"}, phones));
    }
    book_->addSource(people);
    load();
    search();
    const auto requests = searches();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0]["email"].size(), 500u);
    EXPECT_EQ(requests[0]["phone"].size(), 300u);
    EXPECT_EQ(requests[0]["phone"][0], "15551000") << "phones go as digits";
    EXPECT_EQ(requests[0]["email"][0], "p0@x.org");
    EXPECT_EQ(requests[1]["email"][0], "p500@x.org");
    EXPECT_FALSE(requests[1].contains("phone"));
    EXPECT_EQ(requests[2]["email"].size(), 200u);
    EXPECT_EQ(helper_->emailArraySize(), 0);
    EXPECT_FALSE(helper_->findingUsers());
}

TEST_F(AddressbookMatchingTest, ASearchWithNothingToSendFinishesWithoutAskingTheServer) {
    // Nothing was loaded, yet the search still has to announce its end, or this wait would run
    // out.
    search();
    EXPECT_TRUE(searches().empty());
    EXPECT_EQ(helper_->getFilteredList(), std::nullopt) << "nobody found";
}

TEST_F(AddressbookMatchingTest, FoundUsersAreMatchedFilteredAndGiveTheirDetails) {
    book_->addSource({person("Ann", "Lee", {"ann@x.org"}), person("Bo", "Kim", {}, {{std::nullopt, "+44 20 7946"}}),
                      person("Cy", "Moe", {"cy@x.org"}), person("Me", "Myself", {"me@x.org"}),
                      person("Di", "Ng", {"di@x.org"})});
    // The three lists run in parallel: one position is one user, and an empty string fills the gap
    // where there is no email or phone. So "bo" at position 1 has only the phone "+44207946".
    answer({{"username", {"ann", "bo", "cy", "ME", "di"}},
            {"email", {"ann@x.org", "", "cy@x.org", "me@x.org", "di@x.org"}},
            {"phone", {"", "+44207946", "", "", ""}}});
    hub_->getContactList()->add(User::initWithName("CY"));
    hub_->getContactList()->add(Channel::initWithName("di"));
    load();
    search();
    ASSERT_EQ(searches().size(), 1u);
    // The address book writes "+44 20 7946" and the server answers "+44207946"; reducing both to
    // digits makes them meet.
    EXPECT_EQ(searches()[0]["phone"], json::array({"44207946"}));

    EXPECT_EQ(foundNames(), (std::vector<std::string>{"ann", "bo", "cy", "di"})) << "the own user is skipped, any case";
    EXPECT_EQ((*helper_->tovikUsers())[1].getDisplayName(), "Bo Kim") << "matched by phone digits";
    const auto kim = helper_->phoneContacts()[1][0];
    EXPECT_EQ(kim.getDisplayName(), "Bo Kim");
    EXPECT_EQ(kim.tovikUserName, "bo") << "the address-book entry takes the user name by phone digits";

    std::vector<std::string> filtered;
    const auto filteredList = helper_->getFilteredList();
    ASSERT_TRUE(filteredList.has_value());
    for (const auto& user : *filteredList) filtered.push_back(*user.tovikUserName);
    EXPECT_EQ(filtered, (std::vector<std::string>{"ann", "bo", "di"})) << "a user contact is left out, a channel is not";
    // The section shows the filtered list in order of last names, Kim, Lee, Ng, while tovikUsers()
    // keeps the order of the reply.
    EXPECT_EQ(displayNames(0), (std::vector<std::string>{"Bo Kim", "Ann Lee", "Di Ng"}));

    // The found users' own section comes first: its entry carries the phone as found.
    EXPECT_EQ(helper_->getAddressBookEntryForTovikUser("BO")->phoneNumber, "+44207946");
    EXPECT_EQ(helper_->getAddressBookEntryForTovikUser("nobody"), std::nullopt);
    // The lookup ignores case, and a detail left blank in the reply comes back as an empty string;
    // an unknown user gives nullopt instead.
    EXPECT_EQ(helper_->getDetailsFromTovikUser("Ann"), (json{{"email", "ann@x.org"}, {"phone", ""}}));
    EXPECT_EQ(helper_->getDetailsFromTovikUser("bo"), (json{{"email", ""}, {"phone", "+44207946"}}));
    EXPECT_EQ(helper_->getDetailsFromTovikUser("zed"), std::nullopt);

    // Starts only now, so that log lines of the load and the search don't count.
    kit::log::Capture capture;
    helper_->getAddressBookEntryForTovikUser("ann");
    EXPECT_TRUE(capture.contains("ann"));
    EXPECT_FALSE(capture.contains("ann@x.org")) << "no personal details in the log";
}

TEST_F(AddressbookMatchingTest, ASecondSearchRebuildsTheFoundSectionWithoutSendingIt) {
    book_->addSource({person("Ann", "Lee", {"ann@x.org"})});
    answer({{"username", {"ann"}}, {"email", {"ann@x.org"}}, {"phone", {""}}});
    load();
    search();
    // Ann now stands in the section of found users as well as under L. If that section were
    // gathered too, her address would go out twice.
    search();
    ASSERT_EQ(searches().size(), 2u);
    EXPECT_EQ(searches()[1]["email"], json::array({"ann@x.org"}));
    EXPECT_EQ(displayNames(0), std::vector<std::string>{"Ann Lee"});
    EXPECT_EQ(helper_->getFilteredList()->size(), 1u);
}

TEST_F(AddressbookMatchingTest, ARefusedSearchGivesCode100WithTheServersTextForEachBlock) {
    std::vector<AddressBookPerson> people;
    // 600 addresses make two blocks, of 500 and 100, and so two refusals.
    for (int i = 0; i < 600; ++i) people.push_back(person("P", "Q" + std::to_string(1000 + i), {"p" + std::to_string(i) + "@x.org"}));
    book_->addSource(people);
    answer({{"error", "busy"}});
    load();
    search();
    EXPECT_EQ(searches().size(), 2u) << "the next block goes out after a refusal";
    const auto refusal =
        ErrorEvent::initWithErrorAndErrorMessage(CLIENT_ERROR_LOGIN_SERVER_INVALID_RESPONSE, "busy")->toString();
    EXPECT_EQ(errors(), (std::vector<std::string>{refusal, refusal}));
    EXPECT_TRUE(foundNames().empty());
}

TEST_F(AddressbookMatchingTest, TwoHelpersSearchingAtOnceEachTakeTheirOwnReplies) {
    book_->addSource({person("Ann", "Lee", {"ann@x.org"})});
    answer({{"username", {"ann"}}, {"email", {"ann@x.org"}}, {"phone", {""}}});
    const auto otherOwner = std::make_shared<Owner>();
    const auto other = makeHelper(otherOwner);
    load();
    other->loadAddressBook();
    ASSERT_TRUE(waitFor(*otherOwner, AddressbookHelper::kEventLoaded));
    // Both are started before either is waited for, so their replies can reach the shared hub
    // while both listen, and each helper has to pick out its own.
    helper_->findTovikUsers();
    other->findTovikUsers();
    ASSERT_TRUE(waitFor(*owner_, AddressbookHelper::kEventSearchFinished));
    ASSERT_TRUE(waitFor(*otherOwner, AddressbookHelper::kEventSearchFinished));
    EXPECT_EQ(searches().size(), 2u);
    EXPECT_EQ(helper_->tovikUsers()->size(), 1u) << "one reply each, not both";
    EXPECT_EQ(other->tovikUsers()->size(), 1u);
    EXPECT_EQ(owner_->count(AddressbookHelper::kEventSearchFinished), 1);
}

// The hub's user search scripted block by block: a refused block, then one that finds.
class AddressbookScriptedSearchTest : public AddressbookHelperTest {
protected:
    void SetUp() override {
        AddressbookHelperTest::SetUp();
        // Handles the search command inside the hub, so no server is needed and each call is one
        // block. The first call sends an error and then, like the second, a result under the
        // caller's request id, by which a helper knows the reply as its own.
        hub_->commandDispatchTable().add(InternalCommandId::FIND_USERS, [this](TovikClient& hub, const CommandValue& data) {
            json results = json::object();
            if (++blocks_ == 1) hub.sendEvent(ErrorEvent::initWithError(8, "busy"));
            else results = {{"userslist", {"kept"}}, {"emailaddresses", {"p550@x.org"}}, {"phonenumbers", {""}}};
            hub.sendEvent(FindUsersResultEvent::initWithResults(results, data["requestid"].asInteger()));
        });
    }
    // Atomic, because the hub may dispatch on a thread other than the one that reads the count.
    std::atomic<int> blocks_{0};
};

TEST_F(AddressbookScriptedSearchTest, AHubErrorGivesCode100AndTheSearchGoesOnWithTheNextBlock) {
    std::vector<AddressBookPerson> people;
    // The second block holds p500 to p599, and so the p550 that the scripted result names.
    for (int i = 0; i < 600; ++i) people.push_back(person("P", "Q" + std::to_string(1000 + i), {"p" + std::to_string(i) + "@x.org"}));
    book_->addSource(people);
    load();
    search();
    EXPECT_EQ(blocks_, 2);
    EXPECT_EQ(errors(), std::vector<std::string>{ErrorEvent::initWithError(8, "busy")->toString()});
    EXPECT_EQ(foundNames(), std::vector<std::string>{"kept"});
}
TEST_F(AddressbookHelperTest, ALoadWithoutAccessReadsNothingAndALoadAfterAccessIsGrantedReads) {
    book_->addSource({person("Ann", "Lee", {"ann@x.org"})});
    kit::Permissions::setStatus(kit::Permissions::Kind::AddressBook, kit::Permissions::Status::NotDetermined);
    EXPECT_EQ(AddressbookHelper::getAddressBookAuthorization(), 0);
    EXPECT_FALSE(AddressbookHelper::addressBookAccessAuthorized());
    helper_->loadAddressBook();
    EXPECT_EQ(owner_->count(AddressbookHelper::kEventLoaded), 0) << "posted, also from the main thread";
    // The loaded event comes even when access is missing and nothing was read; loaded() tells the
    // difference, and not even the section for found users exists.
    ASSERT_TRUE(waitFor(*owner_, AddressbookHelper::kEventLoaded, ++loads_));
    EXPECT_TRUE(helper_->sectionTitles().empty());
    EXPECT_FALSE(helper_->loaded());

    bool answered = false;
    AddressbookHelper::requestAuthorization([&] {
        EXPECT_TRUE(kit::RunLoop::main()->isCurrent());
        answered = true;
    });
    EXPECT_EQ(kit::Permissions::answer(kit::Permissions::Kind::AddressBook, true), 1);
    EXPECT_FALSE(answered) << "posted to the main thread";
    ASSERT_TRUE(test::eventually([&] {
        kit::RunLoop::main()->runUntilIdle();
        return answered;
    }));
    bool atOnce = false;
    AddressbookHelper::requestAuthorization([&] { atOnce = true; });
    // Once access is granted there is nothing to wait for, so the callback runs before the call
    // returns.
    EXPECT_TRUE(atOnce);

    load();
    EXPECT_EQ(helper_->sectionTitles(), (std::vector<std::string>{"Tovik", "L"}));
    // A repeated load announces its end but reads nothing, so the count stays at 1.
    load();
    EXPECT_EQ(helper_->count(), 1) << "read once per load cycle";
}

TEST_F(AddressbookHelperTest, AReaderFailingMidwayReportsCode100AndKeepsWhatItRead) {
    book_->addSource({person("Ann", "Lee", {"ann@x.org"}), person("Bo", "Kim", {"bo@x.org"})});
    book_->addSource({person("Cy", "Moe", {"cy@x.org"})});
    // Fails in source 0 at person 1: Ann has been read and stays, while Bo and the whole second
    // source are missing from the sections.
    book_->failInSource(0, 1, "the book went away");
    kit::log::Capture capture;
    load();
    EXPECT_EQ(helper_->sectionTitles(), (std::vector<std::string>{"Tovik", "L"}));
    // The error comes before the loaded event, which still follows.
    EXPECT_EQ(owner_->events.values().front(), (std::pair<int32_t, std::string>{100, "the book went away"}));
    EXPECT_TRUE(capture.contains("AddContactAddress Exception: the book went away"));
}

TEST_F(AddressbookMatchingTest, AnUnloadEmptiesEverythingAndEndsARunningSearch) {
    book_->addSource({person("Ann", "Lee", {"ann@x.org"})});
    load();
    helper_->unloadAddressBook();
    // With the entries gone the search has no address to send and only announces its end.
    search();
    EXPECT_FALSE(helper_->loaded());
    EXPECT_TRUE(helper_->sectionTitles().empty());
    EXPECT_TRUE(searches().empty()) << "nothing left to send";
}

}  // namespace
}  // namespace tovik
