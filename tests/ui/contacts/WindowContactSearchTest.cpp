// The user search in the client's window, as a person opens it with the mouse: from
// the contacts' add button and the chooser's search row, the search field has the
// keys at once, so the name typed straight away lands in it. The contact list's own
// search field says what it is for until something is typed.
#include <memory>
#include <optional>
#include <string>

#include "foundation/SystemHelper.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TextField.h"
#include "ui/contacts/AddContactViewController.h"
#include "ui/contacts/ContactsViewController.h"
#include "ui/contacts/SelectContactViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

using WindowContactSearchTest = WindowProgramFixture;

TEST_F(WindowContactSearchTest, TheSearchOpensWithItsFieldFocusedSoTypingGoesIntoIt) {
    const auto deck = signInToTheContacts("ann", R"({"clts":1,"contact_list":[]})");
    if (!deck) return;
    const auto stack = deck->rootViewController();
    const auto contacts = std::dynamic_pointer_cast<ContactsViewController>(stack->topViewController());
    ASSERT_NE(contacts, nullptr) << ui_->tree();
    waitForPointer({160, 10});

    ASSERT_TRUE(chooserFromTheAddButton(*stack, *contacts)) << ui_->tree();
    const auto search =
        clickTextFor<AddContactViewController>(*stack, SystemHelper::localize("search_tovik_users"));
    ASSERT_NE(search, nullptr) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return search->isVisible();
    })) << ui_->tree();
    settle();

    typeKeys("bob");
    settle();
    ui_->saveScreen("window-contact-search-typed");
    EXPECT_TRUE(search->searchBar()->searchField()->isFirstResponder()) << ui_->tree();
    EXPECT_EQ(search->searchBar()->text(), "bob") << ui_->tree();
}

TEST_F(WindowContactSearchTest, TheContactListsSearchFieldSaysSearchUntilANameIsTyped) {
    const auto deck = signInToTheContacts("ann", R"({"clts":1,"contact_list":[{"name":"bob"}]})");
    if (!deck) return;
    const auto contacts = std::dynamic_pointer_cast<ContactsViewController>(deck->rootViewController()->topViewController());
    ASSERT_NE(contacts, nullptr) << ui_->tree();
    const auto& field = contacts->searchBar()->searchField();
    ASSERT_TRUE(pumpUntil([&] { return field->window() != nullptr && centreOfText("bob").has_value(); }))
        << ui_->tree();
    waitForPointer({160, 10});
    settle();
    // Judged for its contrast on the bar as it is saved.
    ui_->saveScreen("window-contacts-search-empty");
    EXPECT_EQ(centreOfText("Search"), centreOfShown(field)) << ui_->tree();

    ASSERT_TRUE(clickView(field)) << ui_->tree();
    settle();
    typeKeys("bo");
    settle();
    EXPECT_EQ(field->text, "bo") << ui_->tree();
    EXPECT_FALSE(centreOfText("Search").has_value()) << "the typed name takes the placeholder's place\n" << ui_->tree();
}

}  // namespace
}  // namespace tovik
