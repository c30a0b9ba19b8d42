// New address-book users in the client's window, as a person meets them on a device
// that has run before: a week after the last look at the address book, the sign-in
// looks again and finds people of the book who joined the network since; the status
// bar says so, a click on it opens the contacts with the prompt of the new users, and
// from the list the prompt opens a person ticks one and adds him as a contact. The
// contacts on show when the look ends show the prompt by themselves, and contacts
// opened after it show it too, each over the first row with no band between.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/MyLanguage.h"
#include "config/TovikConfig.h"
#include "foundation/SystemHelper.h"
#include "foundation/PersistentStorageImpl.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableView.h"
#include "ui/common/HeaderView.h"
#include "ui/contacts/ContactsViewController.h"
#include "ui/contacts/RecentsViewController.h"
#include "ui/contacts/TovikContactsViewController.h"

#include "ui/contacts/DeviceAddressBook.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

constexpr double kSecondsPerDay = 86400;

// A person of the address book who has joined: an account on the network under the
// e-mail address or the number the book holds.
void joined(testnet::TestNetwork& network, const std::string& name, const std::string& email,
            const std::string& phone = "") {
    testnet::LoginAccount account;
    account.passwordHash = StringHelper::md5hex("secret");
    account.email = email;
    account.phone = phone;
    network.loginServers().accounts()->add(name, account);
}

// A device on which the client ran before, a week and a day after it last looked
// through the address book.
class WindowNewAddressBookUsersTest : public WindowProgramFixture {
protected:
    void SetUp() override {
        TovikConfig::get()->setFirstRun(false);
        TovikConfig::get()->setLastContactCheck(kit::Clock::nowSinceReferenceDate() - 8 * kSecondsPerDay);
        WindowProgramFixture::SetUp();
    }
};

TEST_F(WindowNewAddressBookUsersTest, ThePromptOfTheStatusBarsNewContactsListsTheJoinedPeopleAndAddsTheTickedOne) {
    // Of the book's people, bob joined by his e-mail address and dora by her number,
    // written here with blanks and a plus where her account holds the bare digits.
    test::useAddressBook({{std::string("Bob"), std::string("Stone"), {"bob@x.org"}, {}},
                    {std::string("Dora"), std::string("Quill"), {}, {{std::string("_$!<Mobile>!$_"), "+1 555 0107"}}},
                    {std::string("Carl"), std::string("Oak"), {"carl@x.org"}, {}}});
    joined(*ui_->network(), "bob", "bob@x.org");
    joined(*ui_->network(), "dora", "", "15550107");
    const auto deck = signInToTheContacts("ann", R"({"clts":1,"contact_list":[]})");
    if (!deck) return;
    waitForPointer({160, 300});

    // The status bar's news, clicked once the network's notice, which a device that
    // ran before is shown too, is put off.
    const std::string news = MyLanguage::get("label_new_contacts", "New contacts found");
    const std::string later = "Later";  // the put-off button of the network's notice
    ASSERT_TRUE(pumpUntil([&] { return centreOfText(news) && centreOfText(later); })) << ui_->tree();
    ui_->saveScreen("window-new-address-book-users-news");
    ASSERT_TRUE(clickUntil([&] { return centreOfText(later); }, [&] { return !centreOfText(later); })) << ui_->tree();
    ASSERT_TRUE(clickUntil([&] { return centreOfText(news); },
                           [&] {
                               kit::Clock::advance(0.1);
                               const auto contacts = std::dynamic_pointer_cast<ContactsViewController>(
                                   deck->rootViewController()->topViewController());
                               return contacts && !contacts->promptHeader()->hidden;
                           }))
        << ui_->tree();
    const auto stack = deck->rootViewController();
    const auto contacts = std::dynamic_pointer_cast<ContactsViewController>(stack->topViewController());
    ASSERT_NE(contacts, nullptr);
    settle();
    ui_->saveScreen("window-new-address-book-users-prompt");

    // The prompt's list offers both who joined, and not carl.
    std::shared_ptr<TovikContactsViewController> offer;
    ASSERT_TRUE(clickUntil([&] { return centreOfText(SystemHelper::localize("prompt_select")); },
                           [&] {
                               kit::Clock::advance(0.1);
                               offer = std::dynamic_pointer_cast<TovikContactsViewController>(stack->topViewController());
                               return offer && offer->isVisible();
                           }))
        << ui_->tree();
    settle();
    ASSERT_TRUE(centreOfText("bob").has_value()) << ui_->tree();
    ASSERT_TRUE(centreOfText("dora").has_value()) << ui_->tree();
    EXPECT_FALSE(centreOfText("carl").has_value()) << ui_->tree();

    // dora ticked and added; bob, still offered, is the record's known user.
    const std::string add = SystemHelper::localize("button_add");
    ASSERT_TRUE(clickUntil([&] { return centreOfText("dora"); },
                           [&] {
                               kit::Clock::advance(0.1);
                               return centreOfBarButton(*stack->navigationBar(), add).has_value();
                           }))
        << ui_->tree();
    settle();
    ui_->saveScreen("window-new-address-book-users-ticked");
    ASSERT_TRUE(clickBarButtonTitled(*stack->navigationBar(), add)) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return Tovik::getContactList()->getContact("dora", 0) != nullptr && stack->topViewController() == contacts;
    })) << ui_->tree();
    settle();
    ui_->saveScreen("window-new-address-book-users-added");
    EXPECT_EQ(Tovik::getContactList()->getContact("bob", 0), nullptr);
    const auto record = PersistentStorageImpl::getInstance()->getDictionary("tovikaddressbook.contacts");
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->value("savedTovikUsers", nlohmann::json()), nlohmann::json::array({"bob"}));
}

TEST_F(WindowNewAddressBookUsersTest, TheContactsOnShowWhenTheLookEndsShowThePromptOverTheirFirstRow) {
    test::useAddressBook({{std::string("Bob"), std::string("Stone"), {"bob@x.org"}, {}}});
    joined(*ui_->network(), "bob", "bob@x.org");
    const auto deck = signInToTheContacts("ann", R"({"clts":1,"contact_list":[{"name":"carol"},{"name":"dave"}]})");
    if (!deck) return;
    waitForPointer({160, 300});
    const auto stack = deck->rootViewController();
    auto contacts = std::dynamic_pointer_cast<ContactsViewController>(stack->topViewController());
    ASSERT_NE(contacts, nullptr);

    // The look ends while the contacts show: their prompt comes by itself, the news in
    // the status bar not clicked.
    const std::string news = MyLanguage::get("label_new_contacts", "New contacts found");
    ASSERT_TRUE(pumpUntil([&] { return centreOfText(news).has_value(); })) << ui_->tree();
    EXPECT_TRUE(pumpUntil([&] { return !contacts->promptHeader()->hidden; }, 10)) << ui_->tree();
    settle();
    ui_->saveScreen("window-new-address-book-users-prompt-on-show");

    // The first row lies right under the prompt, with no blank band between.
    const auto firstRowTop = [&]() -> std::optional<double> {
        const auto cell = contacts->myTableView()->cellForRowAtIndexPath({0, 0});
        if (!cell || !cell->window()) return std::nullopt;
        return inWindow(*cell).y();
    };
    const auto prompt = inWindow(*contacts->promptHeader());
    ASSERT_TRUE(firstRowTop()) << ui_->tree();
    EXPECT_NEAR(*firstRowTop(), prompt.y() + prompt.height(), 1) << ui_->tree();

}

// A device whose last look was today: the look of a sign-in eight days on, out and in
// again while Recents show, finds bob; the contacts opened from the menu then show
// their prompt over the first row.
class WindowAddressBookLookElsewhereTest : public WindowProgramFixture {
protected:
    void SetUp() override {
        TovikConfig::get()->setFirstRun(false);
        TovikConfig::get()->setLastContactCheck(kit::Clock::nowSinceReferenceDate());
        // The network's notice looked for today as well: the first sign-in shows none.
        TovikConfig::get()->setLastServiceAlertCheck(kit::Clock::nowSinceReferenceDate());
        WindowProgramFixture::SetUp();
    }
};

TEST_F(WindowAddressBookLookElsewhereTest, TheContactsOpenedAfterTheLookShowThePromptOverTheirFirstRow) {
    test::useAddressBook({{std::string("Bob"), std::string("Stone"), {"bob@x.org"}, {}}});
    joined(*ui_->network(), "bob", "bob@x.org");
    const auto deck = signInToTheContacts("ann", R"({"clts":1,"contact_list":[{"name":"carol"},{"name":"dave"}]})");
    if (!deck) return;
    waitForPointer({160, 300});
    ASSERT_TRUE(installsFromTheMenu<RecentsViewController>(deck, "title_recents", "window-address-book-look-recents"));

    EXPECT_EQ(send({{"op", "clock"}, {"shift", 8 * kSecondsPerDay}}).value("ok", false), true);
    EXPECT_EQ(send({{"op", "signout"}}).value("ok", false), true);
    ASSERT_TRUE(pumpUntil([] { return !Tovik::getClient()->signedIn() && !Tovik::getClient()->signingOut(); }));
    EXPECT_EQ(send({{"op", "signin"}}).value("ok", false), true);
    const std::string news = MyLanguage::get("label_new_contacts", "New contacts found");
    // The sign-in a week on shows the network's notice too: put off before the menu's
    // row is clicked, as it would take that click.
    const std::string later = "Later";
    ASSERT_TRUE(pumpUntil([&] { return centreOfText(news) && centreOfText(later); })) << ui_->tree();
    ASSERT_TRUE(clickUntil([&] { return centreOfText(later); }, [&] { return !centreOfText(later); })) << ui_->tree();

    ASSERT_TRUE(installsFromTheMenu<ContactsViewController>(deck, "title_contacts", "window-address-book-look-contacts"));
    const auto contacts = std::dynamic_pointer_cast<ContactsViewController>(deck->rootViewController()->topViewController());
    ASSERT_NE(contacts, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !contacts->promptHeader()->hidden; }, 10)) << ui_->tree();
    settle();
    ui_->saveScreen("window-address-book-look-prompt");
    const auto cell = contacts->myTableView()->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell && cell->window()) << ui_->tree();
    const auto prompt = inWindow(*contacts->promptHeader());
    EXPECT_NEAR(inWindow(*cell).y(), prompt.y() + prompt.height(), 1) << "a band above the first row\n" << ui_->tree();
}

}  // namespace
}  // namespace tovik
