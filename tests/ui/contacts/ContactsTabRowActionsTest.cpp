// What a person does with the contacts tab's rows signed in on the network: taps on
// users and requests, a row's profile and resend buttons, swipes and edit mode,
// an accepted request leading to the talk screen, and the busy look of a row that
// scrolls in while its user speaks.
#include "ContactsTabFixture.h"
#include "config/TovikConfig.h"
#include "contacts/PendingCommand.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "kit/clock/Clock.h"
#include "kit/graphics/TextLayout.h"
#include "ui/common/SelectionViewController.h"
#include "ui/contacts/ContactRequestTableViewCell.h"
#include "ui/contacts/ContactTableViewCell.h"
#include "ui/profile/UserProfileViewController.h"
#include "ui/talk/TalkViewController.h"
#include "voice/MessageInContext.h"
#include "voice/MessageManager.h"

namespace tovik::test {
namespace {

// Room a button's title keeps from each end, beyond which its rounded caps begin.
constexpr double kResendTitleMargin = 10;

// Real gestures are used where the gesture itself is under test, and the controller's handlers are
// called directly elsewhere. The helpers let time pass after a tap or a pop, so a test can read
// top() straight after them.
class ContactsTabRows : public ContactsTab {
protected:
    // Null when another kind of screen is on top, so a null check on the result also tells whether
    // the expected screen opened.
    template <class Screen>
    std::shared_ptr<Screen> topAs() const {
        return std::dynamic_pointer_cast<Screen>(top());
    }
    // A tap on the row's title, as a person picks a row.
    bool tapRow(int64_t row) {
        const auto cell = screen->myTableView()->cellForRowAtIndexPath({0, row});
        // User rows and request rows are different cell types, each with its own title label. Both
        // casts are tried in turn, and the later one decides if a cell matches both.
        std::shared_ptr<kit::ui::View> title;
        if (const auto user = std::dynamic_pointer_cast<ContactTableViewCellBase>(cell)) title = user->labelTitleText;
        if (const auto request = std::dynamic_pointer_cast<ContactRequestTableViewCell>(cell))
            title = request->labelTitleText;
        // A row that is scrolled off screen has no cell, so the title stays null and the caller
        // gets false instead of a tap on nothing.
        if (!title || !ui->tap(title)) return false;
        ui->advance(0.5);
        return true;
    }
    // A finger drawn to the left over the middle of the row.
    void swipeRow(int64_t row) {
        const auto cell = screen->myTableView()->cellForRowAtIndexPath({0, row});
        // An ASSERT returns only from the function it stands in, which has to be void. A failure
        // here is recorded, and the calling test goes on with its next line.
        ASSERT_NE(cell, nullptr);
        // The drag takes screen points, so the cell's centre is converted out of the cell's own
        // coordinates first. For a 320 wide cell at the left edge the finger goes from x 160 to x
        // 80.
        const auto from = cell->convertPointToView({cell->bounds().width() / 2, cell->bounds().height() / 2}, nullptr);
        ui->drag(from, {from.x - 80, from.y});
        ui->pump();
    }
    void back() {
        stack->popViewControllerAnimated(false);
        ui->advance(0.5);
    }
    // Null both for another screen and for a talk screen without a contact, so waiting for a
    // non-null result waits for the talk screen to open.
    std::shared_ptr<Contact> talkingTo() const {
        const auto talk = topAs<TalkViewController>();
        return talk ? talk->contact() : nullptr;
    }
};

// The same tap leads to two places depending on authorization: bob's row goes to the talk screen,
// dave's to his profile. The row's own buttons are then exercised through the handlers the cell
// calls on its delegate.
TEST_F(ContactsTabRows, AnAuthorizedUserOpensTheTalkScreenAWaitingOneTheProfileWhoseResendAsksAgain) {
    start(users({{{"name", "bob"}}, {{"name", "dave"}, {"awaiting_auth", true}}}));
    status("bob", "online", 1);
    showTab();
    // The steps below address rows by index, so the order is pinned first: bob is row 0 and dave
    // row 1.
    ASSERT_TRUE(rowsBecome({"bob", "dave"})) << testing::PrintToString(rows());

    ASSERT_TRUE(tapRow(0)) << "the title takes the tap";
    ASSERT_NE(talkingTo(), nullptr);
    EXPECT_EQ(talkingTo()->name(), "bob");
    back();

    ASSERT_TRUE(tapRow(1));
    auto profile = topAs<UserProfileViewController>();
    ASSERT_NE(profile, nullptr) << "dave has not authorized the account";
    EXPECT_EQ(profile->contact()->name(), "dave");
    EXPECT_TRUE(profile->slideMenuButtonHidden);
    profile->answer(1);
    ui->advance(0.5);
    EXPECT_EQ(top(), screen);
    EXPECT_TRUE(screen->acceptContact().empty()) << "only an added contact is remembered";

    // Requests naming dave may have gone out before this point, so the check is that their number
    // grows, not that one exists.
    const auto asked = subscribesNaming("dave").size();
    const auto dave = cell<ContactTableViewCell>(1);
    ASSERT_NE(dave, nullptr);
    screen->contactCellResendPressed(*dave);
    ASSERT_TRUE(waitFor([&] { return subscribesNaming("dave").size() > asked; })) << "the request goes again";

    // The profile button of a row whose user left the list opens a fresh, unauthorized user.
    hub()->getContactList()->remove(user("dave"));
    // The user has left the contact list, but the row built earlier still stands. Its name is
    // checked before the press because that name is all the handler has left to go by.
    const auto row = cell<ContactTableViewCell>(1);
    ASSERT_EQ(row->contactName(), "dave");
    screen->contactCellProfilePressed(*row);
    ui->advance(0.5);
    profile = topAs<UserProfileViewController>();
    ASSERT_NE(profile, nullptr);
    // The profile cannot be showing the list's own dave, who was just removed. It holds a User
    // with his name that does not count as authorized, even though the row came from a known
    // contact.
    const auto stranger = std::dynamic_pointer_cast<User>(profile->contact());
    ASSERT_NE(stranger, nullptr);
    EXPECT_EQ(stranger->name(), "dave");
    EXPECT_FALSE(stranger->authorized());
}

// A waiting user's Resend keeps its title clear of the button's rounded ends.
TEST_F(ContactsTabRows, TheResendTitleStaysClearOfItsButtonsEnds) {
    // Only a waiting user's row shows the Resend button, so dave supplies the button and bob is
    // there to keep him off the first row.
    start(users({{{"name", "bob"}}, {{"name", "dave"}, {"awaiting_auth", true}}}));
    showTab();
    ASSERT_TRUE(rowsBecome({"bob", "dave"})) << testing::PrintToString(rows());
    ui->pump();
    ui->saveScreen("contacts_resend");
    const auto dave = cell<ContactTableViewCell>(1);
    ASSERT_NE(dave, nullptr);
    const auto& resend = *dave->buttonResend;
    ASSERT_FALSE(resend.hidden);
    // The title is measured on one line in the button's own font. Half of what is left of the
    // width is the room at each end: a title of 56 in a button of 80 leaves 12 and passes, one of
    // 62 leaves 9 and fails.
    const double title = kit::TextLayout::measure(resend.currentTitle(), resend.titleLabel->font, 0,
                                                  kit::TextLayout::Lines::Single)
                             .width;
    EXPECT_GE((resend.bounds().width() - title) / 2, kResendTitleMargin)
        << resend.currentTitle() << " is " << title << " wide in " << resend.bounds().width();
    // Edges may touch but not overlap. The frames are compared as they stand, which takes the
    // button, the meter and the labels to share one parent view.
    EXPECT_LE(resend.frame().x() + resend.frame().width(), dave->levelMeter->frame().x()) << "beside the meter";
    for (const auto& label : {dave->labelTitleText, dave->labelDetailText}) {
        const auto frame = label->frame();
        EXPECT_LE(frame.x() + frame.width(), resend.frame().x()) << label->text << " ends before it";
    }
}

// A single request has a row of its own that can be swiped. The swipe puts the tab into
// single-cell editing, and confirming the delete ends that state, drops the row and answers the
// sender.
TEST_F(ContactsTabRows, ASwipedRequestDeclinesAndForgetsIt) {
    start(users({{{"name", "bob"}}}));
    request("erin");
    showTab();
    ASSERT_TRUE(rowsBecome({"request:erin", "bob"}));
    swipeRow(0);
    const auto row = cell<ContactRequestTableViewCell>(0);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->showingDeleteConfirmation());
    EXPECT_TRUE(screen->singleCellEdit());
    ASSERT_TRUE(ui->tap(row->deleteConfirmationButton()));
    ui->pump();
    EXPECT_FALSE(screen->singleCellEdit());
    EXPECT_EQ(rows(), (std::vector<std::string>{"bob"}));
    EXPECT_FALSE(pending("erin")) << "forgotten";
    // The row and the pending request are gone at once, but the answer travels over the network
    // and has to be waited for.
    ASSERT_TRUE(waitFor([&] { return !answersNaming("erin").empty(); })) << testing::PrintToString(answers());
    // The whole list is compared, so a second answer to erin would fail the test just as a block
    // would.
    EXPECT_EQ(answersNaming("erin"), (std::vector<std::string>{"decline"})) << "declined, not blocked";
}

// Two pending requests share one summary row. Edit mode takes that row and the search field away,
// deletes users one by one without rebuilding, and the rebuild on Done brings both back.
TEST_F(ContactsTabRows, EditModeDropsTheSummaryRowDeletesAUserAndDoneRebuilds) {
    start(users({{{"name", "amy"}}, {{"name", "bob"}}}));
    request("erin");
    request("finn");
    showTab();
    // rows() prefixes a request row with "request:" and its contact name, and the summary row
    // carries the localized title in place of a name.
    const std::string summary = "request:" + SystemHelper::localize("contact_requests_title");
    ASSERT_TRUE(rowsBecome({summary, "amy", "bob"}));
    // The summary row cannot be swiped.
    swipeRow(0);
    EXPECT_FALSE(screen->singleCellEdit());

    screen->editButtonPressed();
    EXPECT_TRUE(screen->tableInEditingMode());
    EXPECT_TRUE(screen->myTableView()->isEditing());
    // Without the summary row the indexes shift up by one: amy moves from row 1 to row 0, which is
    // the row deleted below.
    EXPECT_EQ(rows(), (std::vector<std::string>{"amy", "bob"}));
    EXPECT_EQ(screen->myTableView()->tableHeaderView, nullptr);
    EXPECT_EQ(ui->barButtons(*stack).back(), SystemHelper::localize("button_done"));
    // The count is taken after edit mode was entered, so only builds started by the deletion or
    // its consequences would change it.
    const int builds = screen->buildsStarted();
    screen->commitEditingStyle(*screen->myTableView(), kit::ui::CellEditingStyle::Delete, {0, 0});
    EXPECT_EQ(rows(), (std::vector<std::string>{"bob"}));
    // The row disappears immediately, while the account's list follows later; that later change is
    // what could set off a rebuild.
    ASSERT_TRUE(waitFor([&] { return user("amy") == nullptr; })) << "amy leaves the account's list";
    // The extra second gives an unwanted rebuild time to start. Comparing the counts straight away
    // could miss it.
    ui->advance(1.0);
    EXPECT_EQ(screen->buildsStarted(), builds) << "no rebuild while editing";
    // A row index beyond the list is left alone.
    screen->commitEditingStyle(*screen->myTableView(), kit::ui::CellEditingStyle::Delete, {0, 7});

    screen->editButtonPressed();
    EXPECT_FALSE(screen->tableInEditingMode());
    EXPECT_EQ(ui->barButtons(*stack).back(), SystemHelper::localize("button_edit"));
    // This list comes from a fresh build, hence the wait. Both requests are still unanswered, so
    // the summary row returns, while amy stays deleted.
    ASSERT_TRUE(rowsBecome({summary, "bob"})) << testing::PrintToString(rows());
    EXPECT_EQ(screen->myTableView()->tableHeaderView, screen->searchBar());
}

TEST_F(ContactsTabRows, NoRowCanBeDeletedWithAPendingChangeOrInTheEnterpriseEdition) {
    start(users({{{"name", "amy"}}, {{"name", "bob"}}}));
    showTab();
    ASSERT_TRUE(rowsBecome({"amy", "bob"}));
    auto& table = *screen->myTableView();
    // Only amy carries an unconfirmed change. Bob's row differs from hers in nothing else that
    // matters here, so it serves as the comparison.
    user("amy")->setPendingCommand(PendingCommand::initWithCommand("remove"));
    struct Case {
        const char* what;
        bool enterprise;
        bool allowed;
        int64_t row;
        kit::ui::CellEditingStyle style;
    };
    // The second case is the one that permits deletion, and each other case departs from it in one
    // respect: the row, the configuration or the edition. Row 2 is the first index past a list of
    // two.
    const Case cases[] = {
        {"a change not confirmed", false, true, 0, kit::ui::CellEditingStyle::None},
        {"a user without one", false, true, 1, kit::ui::CellEditingStyle::Delete},
        {"beyond the list", false, true, 2, kit::ui::CellEditingStyle::None},
        {"not allowed by the configuration", false, false, 1, kit::ui::CellEditingStyle::None},
        {"enterprise", true, true, 1, kit::ui::CellEditingStyle::None},
    };
    // The configuration and the edition are shared by the whole process. Both are put back after
    // the loop, because the swipes below and later tests depend on them.
    const bool allowed = TovikConfig::get()->allowAddDeleteContacts();
    for (const auto& c : cases) {
        Version::setMesh(c.enterprise);
        TovikConfig::get()->setAllowAddDeleteContacts(c.allowed);
        EXPECT_EQ(screen->editingStyleForRowAtIndexPath(table, {0, c.row}), c.style) << c.what;
        // Only the bans that cover the whole tab are expected to make a row uneditable. For amy's
        // pending change the test fixes the editing style alone.
        if (c.enterprise || !c.allowed) {
            EXPECT_FALSE(screen->canEditRowAtIndexPath(table, {0, c.row})) << c.what;
        }
    }
    Version::setMesh(false);
    TovikConfig::get()->setAllowAddDeleteContacts(allowed);
    // The same rule is now checked through the gesture: a row whose style is None must not reveal
    // a delete button when swiped.
    swipeRow(0);
    EXPECT_FALSE(cell<ContactTableViewCell>(0)->showingDeleteConfirmation()) << "no delete button for amy";
    swipeRow(1);
    EXPECT_TRUE(cell<ContactTableViewCell>(1)->showingDeleteConfirmation());
}

// Accepting does not open the talk screen by itself. The tab remembers the sender's name, and the
// next contact list change that includes her opens the screen and clears the name.
TEST_F(ContactsTabRows, AnAcceptedRequestOpensTheTalkScreenOnceTheListHoldsTheUser) {
    start(users({{{"name", "bob"}}}));
    request("erin");
    showTab();
    ASSERT_TRUE(rowsBecome({"request:erin", "bob"}));
    ASSERT_TRUE(tapRow(0));
    auto menu = topAs<SelectionViewController>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title, SystemHelper::localize("contact_requests_title"));
    // The answers' titles start at one x, whatever their icons' widths.
    const auto startOf = [&](int answer) {
        // Converting the title's bounds to screen coordinates makes labels from different rows
        // comparable. A title that is not found gives -1.
        const auto title = ui->findByText(screen->arrayActions().at(answer));
        return title ? title->convertRectToView(title->bounds(), nullptr).x() : -1.0;
    };
    EXPECT_EQ(startOf(ContactRequestsViewController::kBlock), startOf(ContactRequestsViewController::kAccept));
    EXPECT_EQ(startOf(ContactRequestsViewController::kDecline), startOf(ContactRequestsViewController::kAccept));
    // The menu's key is the sender's name, which ties the chosen answer back to her request.
    EXPECT_EQ(menu->key, "erin");
    EXPECT_EQ(menu->arraySelections, screen->arrayActions());
    ASSERT_TRUE(ui->tapText(screen->arrayActions().at(ContactRequestsViewController::kAccept)));
    ui->advance(0.5);
    EXPECT_FALSE(pending("erin"));
    // The next change that lists erin opens her talk screen, and only once.
    ASSERT_TRUE(waitFor([&] { return talkingTo() != nullptr; })) << testing::PrintToString(ui->stack(*stack));
    EXPECT_EQ(talkingTo()->name(), "erin");
    EXPECT_TRUE(screen->acceptContact().empty());
    back();
    // The handler is called once more by hand. With the remembered name already used up it must
    // leave the tab on top.
    screen->handleAcceptContact();
    EXPECT_EQ(top(), screen);
}

TEST_F(ContactsTabRows, AnAcceptedUserMissingFromTheListOpensNothingLater) {
    start(users({{{"name", "bob"}}}));
    showTab();
    ASSERT_TRUE(rowsBecome({"bob"}));
    // The event is built here and never arrives from the network, so gus gets no row and the
    // answers are passed to the handler directly.
    const auto request = ContactRequestNotificationEvent::initWithName("gus", 0);
    screen->respondToContactRequest(ContactRequestsViewController::kDecline, request);
    EXPECT_TRUE(screen->acceptContact().empty()) << "a decline is not remembered";
    // The sender's request answered elsewhere: accepting it leaves no one in the list.
    screen->respondToContactRequest(ContactRequestsViewController::kAccept, request);
    hub()->getContactList()->remove(user("gus"));
    // The remembered name matches no one in the list. It is cleared all the same, so gus turning
    // up in the list later does not pull the person into a talk screen.
    screen->handleAcceptContact();
    EXPECT_TRUE(screen->acceptContact().empty()) << "one attempt";
    EXPECT_EQ(top(), screen);
}

TEST_F(ContactsTabRows, ARowScrolledInWhileItsUserSpeaksPicksUpTheBusyLook) {
    std::vector<nlohmann::json> list;
    // The zero-padded names make alphabetical and numeric order agree, so u29 is certain to be the
    // last row, index 29.
    for (int i = 0; i < 30; ++i) list.push_back({{"name", fmt::format("u{:02}", i)}});
    start(nlohmann::json(list));
    showTab();
    ASSERT_TRUE(waitFor([&] { return rows().size() == 30; }));
    const auto& table = *screen->myTableView();
    // If the row already had a cell, the test would only show a visible cell being updated, not
    // one taking its look as it scrolls in.
    ASSERT_EQ(table.cellForRowAtIndexPath({0, 29}), nullptr) << "the last row is off screen";

    const auto& engine = hub()->getMessageManager();
    auto message = MessageInContext::initWithClient(hub(), 7);
    message->setContact(user("u29"));
    // The start lies 12 seconds back. The half second advanced below stays within the same whole
    // second, so the label reads 00:12, where a count begun at scroll-in would read 00:00.
    message->setPlayStartTime(kit::Clock::nowSinceReferenceDate() - 12);
    engine->setInContext(message);
    // The message is in the engine before the change is announced, so whoever reacts to the
    // announcement finds it there.
    hub()->onMessageStateChanged(true);
    ui->advance(0.5);
    screen->myTableView()->scrollToRowAtIndexPath({0, 29}, kit::ui::ScrollPosition::Bottom, false);
    ui->pump();
    const auto row = cell<ContactTableViewCell>(29);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->busy());
    EXPECT_EQ(row->labelDetailText->text, "00:12") << "the time counts from the message's start";

    engine->setInContext(nullptr);
    hub()->onMessageStateChanged(false);
    ASSERT_TRUE(waitFor([&] { return !row->busy(); }));
}

}  // namespace
}  // namespace tovik::test
