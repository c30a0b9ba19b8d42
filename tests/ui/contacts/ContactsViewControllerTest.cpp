// The contacts tab signed in on the network: the row order, the request row, the
// search filter, moving one row, the empty-list header, the bounded rebuilds, the
// batched profile requests and the remembered scroll offset.
#include <fmt/format.h>

#include <future>

#include "ContactsTabFixture.h"
#include "app/TovikAppDelegate.h"
#include "config/TovikConfig.h"
#include "contacts/ProfileList.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "kit/addressbook/AddressBook.h"
#include "kit/addressbook/FakeAddressBook.h"
#include "kit/permissions/Permissions.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TextField.h"
#include "kit/clock/Clock.h"
#include "ptt/AddressbookHelper.h"
#include "testnet/LoginServer.h"
#include "voice/MessageInContext.h"
#include "voice/MessageManager.h"
#include "ui/contacts/ContactRequestTableViewCell.h"
#include "ui/contacts/ContactRequestsViewController.h"
#include "ui/contacts/ContactTableViewCell.h"
#include "ui/contacts/ContactsViewController.h"

namespace tovik::test {
namespace {

using json = nlohmann::json;

// Each user stands for one group: bob is online, carol on standby, alice offline and dave not yet
// authorized. The names are listed out of order so that the expected result cannot come from the
// input order.
TEST_F(ContactsTab, UsersReadLiveThenStandbyThenOfflineThenThoseNotYetAuthorized) {
    start(users({{{"name", "bob"}},
                 {{"name", "alice"}, {"full_name", "Alice"}},
                 {{"name", "carol"}},
                 {{"name", "dave"}, {"awaiting_auth", true}}}));
    status("bob", "online", 1);
    status("carol", "standby", 6);
    // A status the supernode reports shows that the user authorized the account,
    // so dave's comes from the model here.
    user("dave")->setStatus(1);
    // Setting the status on the model must leave the authorization alone, otherwise dave would
    // belong with the online users and the order below would prove nothing.
    ASSERT_FALSE(user("dave")->authorized());
    showTab();
    // Dave has the same status 1 as bob and still comes after alice, who is offline: authorization
    // is weighed before status.
    ASSERT_TRUE(rowsBecome({"bob", "carol", "alice", "dave"})) << testing::PrintToString(rows());
    const auto dave = cell<ContactTableViewCell>(3);
    ASSERT_NE(dave, nullptr);
    EXPECT_EQ(dave->labelTitleText->text, SystemHelper::getDisplayUserName("dave", false));
    EXPECT_EQ(dave->selectionStyle, kit::ui::TableViewCellSelectionStyle::None) << "awaiting authorization";
    const auto bob = cell<ContactTableViewCell>(0);
    EXPECT_EQ(bob->contactName(), "bob");
    EXPECT_EQ(bob->orginalDetailText(), SystemHelper::statusTextForContact(*user("bob")));
    EXPECT_FALSE(bob->imageStatus->hidden);
    // The cell holds its delegate weakly, so a cell that outlives the screen does not keep it
    // alive.
    EXPECT_EQ(bob->delegate.lock(), screen);
}

// The request row has two forms. One request shows the sender herself, and from the second on a
// single row stands for all of them with a count; the tag tells the two forms apart.
TEST_F(ContactsTab, OneRequestShowsItsSenderAndTwoGiveTheSummaryRow) {
    start(users({{{"name", "bob"}}}));
    request("erin");
    showTab();
    ASSERT_TRUE(rowsBecome({"request:erin", "bob"})) << testing::PrintToString(rows());
    auto single = cell<ContactRequestTableViewCell>(0);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->labelTitleText->text, "erin");
    EXPECT_EQ(single->labelDetailText->text, SystemHelper::localize("label_requesting_authorization"));
    EXPECT_EQ(single->tag, ContactsViewController::kRequestRowTag);
    EXPECT_TRUE(single->labelCount->hidden);
    ui->saveScreen("contacts_request_row");

    // This request arrives while the tab is already on screen, so the row has to change form
    // without the tab being shown again.
    request("finn");
    const std::string summary = "request:" + SystemHelper::localize("contact_requests_title");
    ASSERT_TRUE(rowsBecome({summary, "bob"})) << testing::PrintToString(rows());
    // The cell is looked up again after the change, since the earlier pointer need not be the cell
    // now on screen.
    auto row = cell<ContactRequestTableViewCell>(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->labelTitleText->text, SystemHelper::localize("contact_requests_title"));
    EXPECT_EQ(row->labelDetailText->text, SystemHelper::localize("label_tap_to_view"));
    EXPECT_FALSE(row->labelCount->hidden);
    // The two trailing spaces are part of the label's text, and the comparison is exact.
    EXPECT_EQ(row->labelCount->text, "2  ");
    EXPECT_EQ(row->accessoryType, kit::ui::TableViewCellAccessoryType::DisclosureIndicator);
    EXPECT_EQ(row->tag, ContactsViewController::kSummaryRowTag);
    ui->saveScreen("contacts_summary_row");
}

// The email reaches the row in steps: the address book person and the network account share an
// address, the finder matches them, and the request row then looks up the sender's details by user
// name.
TEST_F(ContactsTab, ARequestFromSomeoneInTheAddressBookShowsTheirEmail) {
    auto book = std::make_shared<kit::FakeAddressBook>();
    book->addSource({{"Erin", "Moss", {"erin@x.org"}, {}}});
    kit::AddressBook::setReader(book);
    // The reader and the permission are set before the application launches and loads the address
    // book, so the load finds both in place.
    kit::Permissions::setStatus(kit::Permissions::Kind::AddressBook, kit::Permissions::Status::Authorized);
    start(users({{{"name", "bob"}}}));
    testnet::LoginAccount erin;
    // The address is the only link between the person Erin Moss and the user erin, so it must
    // equal the one in the address book.
    erin.email = "erin@x.org";
    ui->network()->loginServers().accounts()->add("erin", erin);
    // The address book's people found on the network, as the application does.
    TovikAppDelegate::sharedInstance().didFinishLaunchingWithOptions(json::object());
    const auto& finder = TovikAppDelegate::sharedInstance().addressBookHelper();
    ASSERT_NE(finder, nullptr);
    finder->loadAddressBook();
    finder->findTovikUsers();
    // Matching finishes some time after it is asked for. The request is sent only afterwards, so
    // that its row is built with the details already known.
    ASSERT_TRUE(waitFor([&] { return finder->getDetailsFromTovikUser("erin").has_value(); }));

    request("erin");
    showTab();
    ASSERT_TRUE(rowsBecome({"request:erin", "bob"})) << testing::PrintToString(rows());
    const auto row = cell<ContactRequestTableViewCell>(0);
    ASSERT_NE(row, nullptr);
    const std::string expected = "(erin@x.org) " + SystemHelper::localize("label_requesting_authorization");
    EXPECT_EQ(row->labelDetailText->text, expected);

    // The requests screen names her the same way.
    auto requests = std::make_shared<ContactRequestsViewController>();
    stack->pushViewController(requests, false);
    ui->advance(0.5);
    // The requests screen lists senders in ContactTableViewCell, not in the tab's request cell, so
    // the same text is checked through a second cell type.
    const auto listed = std::dynamic_pointer_cast<ContactTableViewCell>(
        requests->tableContactRequests()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->labelDetailText->text, expected);
}

TEST_F(ContactsTab, SearchMatchesNameOrDisplayNameInAnyCaseAndHidesTheRequestRow) {
    start(users({{{"name", "bob"}},
                 {{"name", "alan"}},
                 {{"name", "kim"}, {"full_name", "Val Kim"}},
                 {{"name", "ALBA"}},
                 {{"name", "lars"}}}));
    request("erin");
    showTab();
    // Nobody has a status here, so the display name alone decides, whatever its case: ALBA falls
    // between alan and bob, and kim comes last because she is sorted as Val Kim.
    ASSERT_TRUE(rowsBecome({"request:erin", "alan", "ALBA", "bob", "lars", "kim"})) << testing::PrintToString(rows());
    typeSearch("aL");
    // The filter "aL" finds alan and ALBA by name and kim through the "al" in Val Kim. lars
    // contains both letters but in the wrong order, and the request row is hidden while a filter
    // is set.
    ASSERT_TRUE(rowsBecome({"alan", "ALBA", "kim"})) << testing::PrintToString(rows());
    EXPECT_TRUE(screen->searching());
    EXPECT_EQ(screen->searchFilter(), "aL");

    ASSERT_TRUE(ui->tap(screen->searchBar()->cancelButton()));
    ASSERT_TRUE(rowsBecome({"request:erin", "alan", "ALBA", "bob", "lars", "kim"})) << testing::PrintToString(rows());
    EXPECT_FALSE(screen->searching());
    // Cancelling removes the filter altogether; it is absent, not an empty string.
    EXPECT_EQ(screen->searchFilter(), std::nullopt);
}

TEST_F(ContactsTab, AStatusChangeMovesOneRowAndTheRequestRowStaysFirst) {
    start(users({{{"name", "amy"}}, {{"name", "bob"}}, {{"name", "cat"}}}));
    request("erin");
    showTab();
    ASSERT_TRUE(rowsBecome({"request:erin", "amy", "bob", "cat"})) << testing::PrintToString(rows());
    // The count is the proof that the coming change is made in place: the order alone would look
    // the same after a full rebuild.
    const int builds = screen->buildsStarted();
    status("cat", "online", 1);
    // Cat goes from index 3 to index 1. She passes the offline users but not the request row,
    // which keeps index 0.
    ASSERT_TRUE(rowsBecome({"request:erin", "cat", "amy", "bob"})) << testing::PrintToString(rows());
    EXPECT_EQ(screen->buildsStarted(), builds) << "moved in place, no rebuild";

    // Directly: a user who is gone loses the row; a channel or a stranger has none.
    EXPECT_FALSE(screen->updateContactOrder(User::initWithName("nobody")));
    // Removing amy from the model leaves her row standing until the next call drops it.
    hub()->getContactList()->remove(user("amy"));
    // A new User spelled AMY still finds amy's row, so rows are matched by name regardless of case
    // and not by object. True means that a row was changed.
    EXPECT_TRUE(screen->updateContactOrder(User::initWithName("AMY")));
    EXPECT_EQ(rows(), (std::vector<std::string>{"request:erin", "cat", "bob"}));
}

TEST_F(ContactsTab, TheRowOfTheUserBeingHeardShowsTheBusyLookWithItsCounter) {
    start(users({{{"name", "amy"}}, {{"name", "bob"}}}));
    // With both users online the order stays alphabetical, which keeps amy at row 0 and bob at row
    // 1 for the lookups below.
    status("amy", "online", 1);
    status("bob", "online", 1);
    showTab();
    ASSERT_TRUE(rowsBecome({"amy", "bob"}));

    // bob's message has played for 75 seconds when the engine reports it.
    const auto& engine = hub()->getMessageManager();
    auto message = MessageInContext::initWithClient(hub(), 7);
    message->setContact(user("bob"));
    // A start 75 seconds back reads as one minute and fifteen seconds, 01:15, as soon as the row
    // turns busy.
    message->setPlayStartTime(kit::Clock::nowSinceReferenceDate() - 75);
    engine->setInContext(message);
    hub()->onMessageStateChanged(true);
    // The rows are shown afresh on each change: their cells are looked up each time.
    const auto amy = [&] { return cell<ContactTableViewCell>(0); };
    const auto bob = [&] { return cell<ContactTableViewCell>(1); };
    ASSERT_TRUE(waitFor([&] { return bob()->busy(); })) << "bob talks";
    EXPECT_FALSE(amy()->busy());
    EXPECT_EQ(bob()->labelDetailText->text, "01:15");
    EXPECT_TRUE(bob()->levelMeter->isRunning());
    // One animation step is enough for the meter to produce an image. The rest of the second is
    // advanced further down, so the two together make exactly one second and the counter goes from
    // 01:15 to 01:16.
    ui->advance(bob()->levelMeter->animationTimeStep);
    EXPECT_NE(bob()->levelMeter->image, nullptr) << "the meter draws its bars";
    ui->saveScreen("contacts_busy_row");
    ui->advance(1.0 - bob()->levelMeter->animationTimeStep);
    EXPECT_EQ(bob()->labelDetailText->text, "01:16");

    // amy talks next: bob's row is idle again with its status text.
    auto next = MessageInContext::initWithClient(hub(), 8);
    next->setContact(user("amy"));
    // The new message replaces bob's without a pause in between, so his row has to turn idle
    // because someone else is heard, not because playback ended.
    engine->setInContext(next);
    hub()->onMessageStateChanged(true);
    ASSERT_TRUE(waitFor([&] { return amy()->busy(); }));
    EXPECT_FALSE(bob()->busy());
    EXPECT_EQ(bob()->labelDetailText->text, SystemHelper::statusTextForContact(*user("bob")));

    engine->setInContext(nullptr);
    hub()->onMessageStateChanged(false);
    ASSERT_TRUE(waitFor([&] { return !amy()->busy(); }));
}

// The echo user keeps a row but does not count as a contact, so the header says there are none and
// takes the place of the search field.
TEST_F(ContactsTab, OnlyTheEchoUserShowsTheNoContactsHeader) {
    start(users({{{"name", "echo"}}}));
    showTab();
    ASSERT_TRUE(rowsBecome({"echo"}));
    EXPECT_EQ(screen->myTableView()->tableHeaderView, screen->tableHeader());
    EXPECT_EQ(screen->labelTableHeader()->text, SystemHelper::localize("label_no_contacts"));
    // A search begun from the keyboard's search key shows the field.
    screen->searchBar()->setText("e");
    // The handler for the search key is called directly with the text already set. An active
    // search brings the field back even though echo is still the only user.
    screen->searchBarSearchButtonClicked(*screen->searchBar());
    ASSERT_TRUE(settled());
    EXPECT_EQ(screen->myTableView()->tableHeaderView, screen->searchBar());
}

TEST_F(ContactsTab, TheEnterpriseEditionAlwaysShowsTheSearchField) {
    start(users({{{"name", "echo"}}}), true);
    // The test network's sign-in leaves the edition consumer: enterprise again.
    Version::setMesh(true);
    // The edition is set before the tab is created, so its first build already sees it.
    showTab();
    ASSERT_TRUE(rowsBecome({"echo"}));
    // The same list, echo alone, gives the no-contacts header in the consumer edition.
    EXPECT_EQ(screen->myTableView()->tableHeaderView, screen->searchBar());
}

// However many changes arrive during a build, they cost one further build, and that build reads
// the filter as it stands when the typing is over.
TEST_F(ContactsTab, RebuildsAskedForDuringOneEndWithOneMoreThatShowsTheLatestFilter) {
    start(users({{{"name", "bob"}}, {{"name", "bo"}}, {{"name", "cy"}}}));
    showTab();
    ASSERT_TRUE(rowsBecome({"bo", "bob", "cy"}));
    // Builds left over from showing the tab must be finished, or they would be counted with those
    // of the typing.
    ASSERT_TRUE(settled());

    // The queue is held while the keystrokes come: the first starts a build, the
    // others wait as one.
    std::promise<void> gate;
    // A shared future can be copied into the job. Should an assertion end the test early,
    // destroying the promise makes the future ready, so the runner is not left waiting.
    auto opened = gate.get_future().share();
    screen->runner().runAsync([opened] { opened.wait(); });
    // Taken once the runner is blocked, so the count includes nothing but the builds the
    // keystrokes ask for.
    const int before = screen->buildsStarted();
    typeSearch("zz");
    ASSERT_TRUE(ui->deleteBackward());
    ASSERT_TRUE(ui->deleteBackward());
    ASSERT_TRUE(ui->type("bob"));
    EXPECT_EQ(screen->buildsStarted(), before + 1) << "one under way, the rest waiting";
    gate.set_value();
    ASSERT_TRUE(rowsBecome({"bob"})) << testing::PrintToString(rows());
    ASSERT_TRUE(settled());
    // The first build belongs to the start of the typing and was held at the gate; the second
    // covers all later edits and shows the result for "bob".
    EXPECT_EQ(screen->buildsStarted(), before + 2) << "exactly one more build after the held one";

    // An emptied list is built at once when nothing is under way, and widens again.
    ASSERT_TRUE(ui->type("x"));
    // The field now reads "bobx", which matches no one, so an empty result has to replace the rows
    // as well.
    ASSERT_TRUE(rowsBecome({}));
    ASSERT_TRUE(ui->deleteBackward());
    ASSERT_TRUE(ui->deleteBackward());
    // Two deletions turn "bobx" into "bo", which matches both bo and bob again.
    ASSERT_TRUE(rowsBecome({"bo", "bob"})) << testing::PrintToString(rows());
    ASSERT_TRUE(settled());
    EXPECT_EQ(screen->contactListQueueEntries(), 0);
}

TEST_F(ContactsTab, SixtyUsersWithoutProfilesAskForFiftyFromTheFirstRowLackingOne) {
    json list = json::array();
    // Padding to two digits makes the sorted rows run from u00 to u59, so the first fifty can be
    // named in advance.
    for (int i = 0; i < 60; ++i) list.push_back({{"name", fmt::format("u{:02d}", i)}});
    start(list);
    // The server's log holds every kind of request, so only bodies with the get_metadata command
    // are kept, in the order they came.
    auto metadataRequests = [&] {
        std::vector<json> found;
        for (const auto& request : ui->network()->profileServer().requests())
            if (request.body.is_object() && request.body.value("command", "") == "get_metadata") found.push_back(request.body);
        return found;
    };
    // The sign-in has marked the list's profiles as asked for: none is now.
    Tovik::getProfileList()->clearRequestedProfiles();
    ASSERT_EQ(user("u00")->profile(), nullptr);
    // Profile requests made before the tab was shown are skipped by position, which works because
    // the log only grows during the test.
    const auto before = metadataRequests().size();
    showTab();
    // The first visible row lacks its profile: one request for it and the 49 below.
    json batch = json::array();
    // The batch runs from u00 to u49 and leaves out the last ten users. JSON arrays compare
    // element by element, so the order of the names counts too.
    for (int i = 0; i < 50; ++i) batch.push_back(fmt::format("u{:02d}", i));
    auto asked = [&] {
        const auto all = metadataRequests();
        return std::count_if(all.begin() + static_cast<std::ptrdiff_t>(before), all.end(),
                             [&](const json& body) { return body.value("users", json()) == batch; });
    };
    ASSERT_TRUE(waitFor([&] { return asked() > 0; })) << testing::PrintToString(metadataRequests());
    // Only requests for exactly this batch are counted, so the tab asking for the same fifty twice
    // would fail here.
    EXPECT_EQ(asked(), 1);
}

TEST_F(ContactsTab, ARememberedOffsetIsAppliedOnceADraggedOneIsKeptAndOneBeyondTheContentIsDropped) {
    json list = json::array();
    for (int i = 0; i < 30; ++i) list.push_back({{"name", fmt::format("u{:02d}", i)}});
    start(list);
    // The offset must be stored before the tab is created, because it is taken up when the tab
    // first shows its rows.
    TovikConfig::get()->setContactTableOffset(100);
    showTab();
    ASSERT_TRUE(settled());
    EXPECT_DOUBLE_EQ(screen->myTableView()->contentOffset().y, 100);
    EXPECT_FLOAT_EQ(screen->lastTableContentOffset(), 100);
    // Back at 0 once applied, so a later rebuild does not throw the list back to the remembered
    // place.
    EXPECT_FLOAT_EQ(screen->initialTableOffset(), 0);

    // A drag that comes to rest is remembered where it stopped.
    ui->drag({160, 400}, {160, 250});
    ui->pump();
    // The finger moves up by 150 points, which scrolls further down the list and raises the offset
    // above 100.
    EXPECT_GT(screen->myTableView()->contentOffset().y, 100);
    // The remembered offset is a float while the table's is a double, so the table's value is
    // narrowed before the two are compared.
    EXPECT_FLOAT_EQ(screen->lastTableContentOffset(), static_cast<float>(screen->myTableView()->contentOffset().y));
    EXPECT_FALSE(screen->scrolling());

    // Far more than the height of thirty rows. Such an offset is dropped and the list starts at
    // the top; it is not moved back to the end of the content.
    TovikConfig::get()->setContactTableOffset(50000);
    auto second = std::make_shared<ContactsViewController>();
    // A second controller is needed because the first has used up its initial offset. The checks
    // below read the new one through screen.
    screen = show(second);
    ASSERT_TRUE(settled());
    EXPECT_DOUBLE_EQ(screen->myTableView()->contentOffset().y, 0);
    EXPECT_FLOAT_EQ(screen->lastTableContentOffset(), 0);
    EXPECT_FLOAT_EQ(screen->initialTableOffset(), 0) << "forgotten";
}

}  // namespace
}  // namespace tovik::test
