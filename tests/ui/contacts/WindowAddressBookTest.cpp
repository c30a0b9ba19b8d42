// The address book in the client's window, as a person uses it with the mouse: from
// the contacts' add button and the chooser's address-book row, the people show in
// sections by initial with the section index down the right edge, and a click on
// a letter of the index brings that letter's section to the top; with no user of the
// network among them no empty users' section heads the list; a person ticked and
// invited by Done gets a text message whose words show whole.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/SystemHelper.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/SectionIndexView.h"
#include "kit/ui/TableView.h"
#include "ui/contacts/AddContactAddressBookViewController.h"
#include "ui/contacts/ContactsViewController.h"
#include "ui/contacts/SelectContactViewController.h"

#include "ui/contacts/DeviceAddressBook.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

class WindowAddressBookTest : public WindowProgramFixture {
protected:
    // ann signed in with the people in her address book, on the address-book screen
    // from the contacts' add button and the chooser's row, once it has looked them
    // up; null, with the failure recorded, when a step failed.
    std::shared_ptr<AddContactAddressBookViewController> addressBookOf(std::vector<kit::AddressBookPerson> people) {
        test::useAddressBook(std::move(people));
        const auto deck = signInToTheContacts("ann", R"({"clts":1,"contact_list":[]})");
        if (!deck) return nullptr;
        stack = deck->rootViewController();
        const auto contacts = std::dynamic_pointer_cast<ContactsViewController>(stack->topViewController());
        EXPECT_NE(contacts, nullptr) << ui_->tree();
        if (!contacts) return nullptr;
        waitForPointer({160, 10});
        if (HasFatalFailure() || !chooserFromTheAddButton(*stack, *contacts)) return nullptr;
        const auto screen = clickTextFor<AddContactAddressBookViewController>(
            *stack, SystemHelper::localize("contact_addressbook"));
        EXPECT_NE(screen, nullptr) << ui_->tree();
        if (!screen) return nullptr;
        EXPECT_TRUE(pumpUntil([&] {
            kit::Clock::advance(0.1);
            return !screen->busy() && screen->tableAddressBook()->numberOfSections() > 1;
        })) << ui_->tree();
        settle();
        return screen;
    }

    std::shared_ptr<kit::ui::NavigationController> stack;
};

TEST_F(WindowAddressBookTest, TheSectionIndexShowsTheInitialsAndAClickBringsThatSectionToTheTop) {
    // More people than a screen holds, one for each of many initials.
    std::vector<kit::AddressBookPerson> people;
    for (const char* last : {"Adams", "Baker", "Clark", "Davis", "Evans", "Fox", "Green", "Hill", "Irwin", "Jones",
                             "King", "Lee", "Moore", "Nash", "Owen", "Price", "Quinn", "Reed"}) {
        const std::string name = last;
        people.push_back({std::string("Pat"), name, {name + "@x.org"}, {}});
    }
    test::useAddressBook(std::move(people));
    const auto deck = signInToTheContacts("ann", R"({"clts":1,"contact_list":[]})");
    if (!deck) return;
    const auto stack = deck->rootViewController();
    const auto contacts = std::dynamic_pointer_cast<ContactsViewController>(stack->topViewController());
    ASSERT_NE(contacts, nullptr) << ui_->tree();
    waitForPointer({160, 10});

    // The add button, then the chooser's address-book row.
    ASSERT_TRUE(chooserFromTheAddButton(*stack, *contacts)) << ui_->tree();
    const auto screen = clickTextFor<AddContactAddressBookViewController>(*stack,
                                                                          SystemHelper::localize("contact_addressbook"));
    ASSERT_NE(screen, nullptr) << ui_->tree();
    const auto& table = screen->tableAddressBook();
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return !screen->busy() && table->numberOfSections() > 10 && table->sectionIndexView() &&
               table->sectionIndexView()->window();
    })) << ui_->tree();
    settle();
    ui_->saveScreen("window-address-book");

    // The index lists the sections' titles; a click on "P" brings that section up.
    const auto& index = table->sectionIndexView();
    ASSERT_EQ(index->titles, table->sectionIndexTitles());
    const auto letters = index->titles;
    const auto p = std::find(letters.begin(), letters.end(), "P");
    ASSERT_NE(p, letters.end());
    const auto at = size_t(p - letters.begin());
    click(centreOf(index->convertRectToView(index->frameOfTitle(at), nullptr)));
    settle();
    ui_->saveScreen("window-address-book-index-p");
    const double top = table->rectForHeaderInSection(int64_t(at)).y();
    const double bottom = table->contentSize.height - table->bounds().height();
    EXPECT_NEAR(table->contentOffset().y, std::min(top, bottom), 1) << ui_->tree();
    EXPECT_GT(table->contentOffset().y, 0);
    // The index stays at the right edge of what shows.
    const auto shown = index->convertRectToView(index->bounds(), nullptr);
    const auto tableShown = table->convertRectToView(table->bounds(), nullptr);
    EXPECT_NEAR(shown.y(), tableShown.y(), 1);
    EXPECT_NEAR(shown.x() + shown.width(), tableShown.x() + tableShown.width(), 1);
}

TEST_F(WindowAddressBookTest, WithNoUserOfTheNetworkFoundTheirSectionShowsNoHeader) {
    const auto screen = addressBookOf({{std::string("Pat"), std::string("Adams"), {"pat@x.org"}, {}}});
    ASSERT_NE(screen, nullptr);
    ui_->saveScreen("window-address-book-no-users");
    const auto& table = *screen->tableAddressBook();
    ASSERT_EQ(table.numberOfRowsInSection(0), 0);
    EXPECT_EQ(table.rectForHeaderInSection(0).height(), 0) << ui_->tree();
    EXPECT_FALSE(centreOfText("Tovik").has_value()) << ui_->tree();
    EXPECT_TRUE(centreOfText("Pat Adams").has_value() || centreOfText("Adams Pat").has_value()) << ui_->tree();
}

TEST_F(WindowAddressBookTest, APersonTickedAndInvitedGetsATextMessageShownWhole) {
    const auto screen = addressBookOf(
        {{std::string("Pat"), std::string("Adams"), {}, {{std::string("_$!<Mobile>!$_"), "+1 555 0100"}}}});
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(clickView(screen->tableAddressBook()->cellForRowAtIndexPath({1, 0}))) << ui_->tree();
    settle();
    std::shared_ptr<kit::ui::Label> body;
    ASSERT_TRUE(clickUntil(
        [&]() -> std::optional<kit::Point> {
            if (body) return std::nullopt;
            return centreOfBarButton(*stack->navigationBar(), SystemHelper::localize("button_done"));
        },
        [&] {
            kit::Clock::advance(0.1);
            body = std::dynamic_pointer_cast<kit::ui::Label>(ui_->findByIdentifier("message_body"));
            return body && body->window();
        }))
        << ui_->tree();
    settle();
    ui_->saveScreen("window-address-book-text-message");
    ASSERT_FALSE(body->text.empty());
    EXPECT_TRUE(showsWhole(*body)) << ui_->tree();
}

}  // namespace
}  // namespace tovik
