// The contacts tab around its list signed in on the network: the right button in
// each state and edition, and the prompt header above the list.
#include "ContactsTabFixture.h"
#include "config/TovikConfig.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "hub/events/ErrorEvent.h"
#include "ptt/AddressBookEntry.h"
#include "support/EventTypes.h"
#include "ui/common/StatusHeaderView.h"

#include <algorithm>

namespace tovik::test {
namespace {

class ContactsTabFrame : public ContactsTab {
protected:
    std::string rightButton() const {
        const auto item = screen->navigationItem()->rightBarButtonItem();
        return item ? item->title : std::string("none");
    }
    // Signed out as after a kick, so that the hub does not sign in again by itself.
    // The sign-out has ended once its completion event reached the main loop: the hub
    // reads as signed out a little before it stores the last error and sends it.
    void signOut() {
        const auto events = std::make_shared<EventTypes>();
        hub()->addListener(events);
        hub()->setLastErrorEvent(ErrorEvent::initWithError(CLIENT_ERROR_KICKED));
        hub()->signOut();
        ASSERT_TRUE(waitFor([&] {
            const auto types = events->types.values();
            return std::find(types.begin(), types.end(), EVENT_SIGN_OUT_COMPLETED) != types.end();
        }));
        hub()->removeListener(events);
        ui->advance(ContactsViewController::kHeaderInSeconds + StatusHeaderSlide::kRetrySeconds);
    }
    // The shell's matching found a user of the address book.
    void newUsersFound() {
        hub()->newAddressBookContacts(std::vector<AddressBookEntry>{
            AddressBookEntry::initWithName("Ng", "Amy", std::string("amy@example.com"), std::nullopt)});
        ui->advance(ContactsViewController::kHeaderInSeconds);
    }
};

TEST_F(ContactsTabFrame, TheRightButtonFollowsTheStateAndTheEdition) {
    start(users({{{"name", "bob"}}}));
    showTab();
    const bool allowed = TovikConfig::get()->allowAddDeleteContacts();
    struct Case {
        const char* what;
        bool allowAddDelete;
        std::string button;
        bool addButton;
    };
    const Case signedIn[] = {
        {"consumer", true, SystemHelper::localize("button_edit"), true},
        {"consumer without add and delete", false, "none", false},
    };
    for (const auto& c : signedIn) {
        TovikConfig::get()->setAllowAddDeleteContacts(c.allowAddDelete);
        screen->setNavigationButtons();
        EXPECT_EQ(rightButton(), c.button) << c.what;
        EXPECT_EQ(!screen->buttonAddContact()->hidden, c.addButton) << c.what;
    }
    TovikConfig::get()->setAllowAddDeleteContacts(allowed);
    screen->setNavigationButtons();
    ui->saveScreen("contacts_tab_signed_in");

    // The edit button enters edit mode and turns into Done, which leaves it.
    ASSERT_TRUE(ui->tapBarButton(stack, SystemHelper::localize("button_edit")));
    EXPECT_TRUE(screen->tableInEditingMode());
    screen->setNavigationButtons();
    EXPECT_EQ(rightButton(), SystemHelper::localize("button_done")) << "an event while editing keeps Done";
    ASSERT_TRUE(ui->tapBarButton(stack, SystemHelper::localize("button_done")));
    EXPECT_FALSE(screen->tableInEditingMode());

    Version::setMesh(true);
    screen->setNavigationButtons();
    EXPECT_TRUE(screen->buttonAddContact()->hidden) << "enterprise";
    EXPECT_EQ(rightButton() == "none", !TovikConfig::get()->isQuickDial()) << "the quick-dial image, when enabled";
    Version::setMesh(false);

    signOut();
    const struct {
        int error;
        std::string button;
    } signedOut[] = {
        {CLIENT_ERROR_KICKED, SystemHelper::localize("login_sign_in")},
        {CLIENT_ERROR_INVALID_PASSWORD, SystemHelper::localize("button_retry")},
    };
    for (const auto& c : signedOut) {
        hub()->setLastErrorEvent(ErrorEvent::initWithError(c.error));
        screen->setNavigationButtons();
        EXPECT_EQ(rightButton(), c.button) << c.error;
        EXPECT_TRUE(screen->buttonAddContact()->hidden);
    }
    EXPECT_TRUE(waitFor([&] { return !screen->statusHeader()->hidden; })) << "the banner while signed out";
    ui->saveScreen("contacts_tab_banner");
    hub()->setSigningIn(true);
    hub()->setLastErrorEvent(nullptr);
    screen->setNavigationButtons();
    EXPECT_EQ(rightButton(), SystemHelper::localize("button_cancel")) << "signing in";
    hub()->setSigningIn(false);
}

TEST_F(ContactsTabFrame, TheProfileReminderShowsThePromptTheFirstRunKeepsTheNewUsersOneAway) {
    start(users({{{"name", "bob"}}}));
    showTab();
    ASSERT_TRUE(rowsBecome({"bob"}));
    EXPECT_TRUE(screen->statusHeader()->hidden);

    // The harness runs the application for the first time: no new-users prompt.
    ASSERT_TRUE(Tovik::getFirstRun());
    newUsersFound();
    EXPECT_TRUE(screen->promptHeader()->hidden) << "no new-users prompt on the first run";
    EXPECT_EQ(screen->promptHeader()->labelTitle->text, SystemHelper::localize("new_contacts")) << "filled anyway";
    EXPECT_EQ(screen->promptHeader()->labelDetail->text, SystemHelper::localize("message_new_tovik_users", "%d", "1"));
    // The profile reminder shows the prompt.
    hub()->remindToUpdateProfile();
    ui->advance(ContactsViewController::kHeaderInSeconds);
    ASSERT_FALSE(screen->promptHeader()->hidden);
    EXPECT_EQ(screen->promptHeader()->promptType, ContactsViewController::kPromptProfileReminder);
    EXPECT_EQ(screen->promptHeader()->labelTitle->text, SystemHelper::localize("title_update_profile"));
    EXPECT_EQ(screen->promptHeader()->labelDetail->text, SystemHelper::localize("message_update_profile", "%d", "0"));
    EXPECT_EQ(screen->promptHeader()->frame().y(), 0);
    EXPECT_EQ(screen->myTableView()->frame().y(), ContactsViewController::kPromptHeaderHeight);
    ui->saveScreen("contacts_tab_profile_prompt");

    // Closing the prompt ends the new-users offer too.
    ASSERT_TRUE(ui->tap(screen->promptHeader()->buttonClose));
    ui->advance(ContactsViewController::kHeaderOutSeconds);
    EXPECT_TRUE(screen->promptHeader()->hidden);
    EXPECT_FALSE(screen->showNewContacts());
}

}  // namespace
}  // namespace tovik::test
