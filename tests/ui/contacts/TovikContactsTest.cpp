// The users newly found in the address book, offered from the contacts tab's
// prompt: the ticked ones added from the bottom row up, the record of known
// address-book users rewritten with the unticked ones, back writing nothing.
#include "AddContactsFixture.h"
#include "foundation/PersistentStorageImpl.h"
#include "hub/events/SessionEvents.h"
#include "kit/ui/TableViewCell.h"
#include "support/HeldCommandThread.h"
#include "ui/contacts/KnownAddressBookUsersFile.h"
#include "ui/contacts/TovikContactsViewController.h"

namespace tovik::test {
namespace {

class TovikContacts : public AddContacts {
protected:
    void SetUp() override {
        start(users({{{"name", "bob"}}}));
        for (const char* name : {"amy", "bea", "cal"}) account(name);
        // What was known before this check.
        KnownAddressBookUsersFile::write(std::vector<std::string>{"old"});
    }
    static AddressBookEntry found(const std::string& name) {
        auto entry = AddressBookEntry::initWithName(name + "son", name, name + "@x.org", std::nullopt);
        entry.tovikUserName = name;
        return entry;
    }
    // The shell found these users; the tab's prompt offers them and its select
    // button opens the list.
    std::shared_ptr<TovikContactsViewController> openOffer(std::vector<AddressBookEntry> entries) {
        showTab();
        hub()->newAddressBookContacts(std::move(entries));
        ui->advance(ContactsViewController::kHeaderInSeconds);
        EXPECT_EQ(tab->promptHeader()->promptType, ContactsViewController::kPromptNewContacts);
        EXPECT_TRUE(tab->arrayTovikUsersFromAddressBook().has_value());
        // The harness runs the application for the first time, when the prompt
        // stays away: shown as on a later run.
        if (tab->promptHeader()->hidden) tab->showPromptHeader();
        ui->advance(ContactsViewController::kHeaderInSeconds);
        ui->saveScreen("contacts_tab_new_users_prompt");
        EXPECT_TRUE(ui->tap(tab->promptHeader()->buttonSelect));
        auto offer = topAs<TovikContactsViewController>();
        ui->advance(0.5);
        return offer;
    }
    static nlohmann::json record() {
        return PersistentStorageImpl::getInstance()
            ->getDictionary(KnownAddressBookUsersFile::kStorageKey)
            .value_or(json())
            .value(KnownAddressBookUsersFile::kUsersKey, json());
    }
    std::string rightButton() const {
        const auto item = top()->navigationItem()->rightBarButtonItem();
        return item ? item->title : std::string("none");
    }
};

TEST_F(TovikContacts, PickedUsersAreAddedFromTheBottomUpAndTheRecordKeepsTheOthers) {
    const auto offer = openOffer({found("amy"), found("bea"), found("cal")});
    ASSERT_NE(offer, nullptr);
    EXPECT_FALSE(tab->showNewContacts());
    EXPECT_EQ(rightButton(), "none");
    ASSERT_TRUE(ui->tapText("amy"));
    ASSERT_TRUE(ui->tapText("cal"));
    EXPECT_EQ(rightButton(), SystemHelper::localize("button_add"));
    const auto row = offer->tableTovikUsers()->cellForRowAtIndexPath({0, 0});
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->detailTextLabel->text, "amy@x.org");
    EXPECT_EQ(row->accessibilityLabel, "amy, " + SystemHelper::localize("label_selected"));
    ui->saveScreen("tovik_contacts");

    const auto heard = listen();
    ASSERT_TRUE(ui->tapBarButton(stack, SystemHelper::localize("button_add")));
    ASSERT_TRUE(waitFor([&] { return top() == tab; }));
    EXPECT_EQ(heard->added, (std::vector<std::string>{"cal", "amy"}));
    EXPECT_EQ(record(), json::array({"bea"}));
    EXPECT_TRUE(offer->returningToDelegate());
}

TEST_F(TovikContacts, BackAddsNobodyAndWritesNothing) {
    const auto offer = openOffer({found("amy"), found("bea")});
    ASSERT_NE(offer, nullptr);
    ASSERT_TRUE(ui->tapText("amy"));
    const auto heard = listen();
    ASSERT_TRUE(back());
    ASSERT_TRUE(waitFor([&] { return top() == tab; }));
    ui->advance(1);
    EXPECT_TRUE(heard->added.empty());
    EXPECT_EQ(record(), json::array({"old"}));
}

TEST_F(TovikContacts, AnEmptyListSaysSoAndOffersNoAddButton) {
    showTab();
    auto offer = TovikContactsViewController::initWithUserList({});
    stack->pushViewController(offer, false);
    ui->advance(0.5);
    EXPECT_EQ(offer->labelTableHeader()->text, SystemHelper::localize("tovik_users_empty"));
    EXPECT_NE(offer->tableTovikUsers()->tableHeaderView, nullptr);
    EXPECT_EQ(rightButton(), "none");
}

TEST_F(TovikContacts, ASignOutWhileAddingClosesAsAfterTheLastAdd) {
    const auto offer = openOffer({found("amy"), found("bea"), found("cal")});
    ASSERT_NE(offer, nullptr);
    ASSERT_TRUE(ui->tapText("amy"));
    ASSERT_TRUE(ui->tapText("bea"));
    // The hub's command thread held: the first add is not answered.
    HeldCommandThread held(*hub());
    ASSERT_TRUE(held.holds());
    ASSERT_TRUE(ui->tapBarButton(stack, SystemHelper::localize("button_add")));
    ui->pump();
    EXPECT_EQ(offer->tovikUsersToAdd().size(), 1u);
    hub()->sendEvent(std::make_shared<SignOutCompletedEvent>(false, false));
    ASSERT_TRUE(waitFor([&] { return top() == tab; }));
    EXPECT_TRUE(offer->tovikUsersToAdd().empty());
    EXPECT_EQ(record(), json::array({"cal"}));
}

}  // namespace
}  // namespace tovik::test
