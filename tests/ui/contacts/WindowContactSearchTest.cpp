// The user search in the client's window, as a person opens it with the mouse: from
// the contacts' add button and the chooser's search row, the search field has the
// keys at once, so the name typed straight away lands in it. The contact list's own
// search field says what it is for until something is typed, and its last matches
// among many users come above the keyboard.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "foundation/SystemHelper.h"
#include "signin/AccountManager.h"
#include "kit/ui/Keyboard.h"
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

// 120 users, 90 of whose names hold "a" and 60 "an": every match of a search can be brought
// above the keyboard, by the wheel and by a drag, for the last matches too.
TEST_F(WindowContactSearchTest, TheLastMatchesOfASearchAmongManyUsersScrollAboveTheKeyboard) {
    const char* withAn[] = {"anna", "daniel", "jan", "brandon", "hans", "ian"};
    const char* without[] = {"bob", "carl", "maria", "olga", "peter", "zoe"};
    nlohmann::json users = nlohmann::json::array();
    for (int i = 0; i < 120; ++i)
        users.push_back({{"name", fmt::format("{}{:03}", i % 2 == 0 ? withAn[i / 2 % 6] : without[i / 2 % 6], i)}});
    const auto deck = signInToTheContacts("ann", nlohmann::json{{"clts", 1}, {"contact_list", users}}.dump());
    if (!deck) return;
    // Reminded to fill in her profile yesterday: no reminder takes the search field's place.
    AccountManager::getActiveAccount()->setLastProfilePrompt(kit::Clock::nowSinceReferenceDate() - 86400);
    const auto contacts =
        std::dynamic_pointer_cast<ContactsViewController>(deck->rootViewController()->topViewController());
    ASSERT_NE(contacts, nullptr) << ui_->tree();
    const auto& table = contacts->myTableView();
    const auto& field = contacts->searchBar()->searchField();
    ASSERT_TRUE(pumpUntil([&] { return table->numberOfRowsInSection(table->numberOfSections() - 1) >= 120; }))
        << ui_->tree();
    waitForPointer({160, 10});
    settle();
    // The search field above the rows, pulled into sight when the list hides it.
    for (int i = 0; i < 3 && !(centreOfShown(field) && centreOfShown(field)->y > 70); ++i) {
        drag({160, 200}, {160, 400});
        settle();
    }
    ASSERT_TRUE(clickView(field)) << ui_->tree();
    settle();

    for (const auto& [typed, matches] : {std::pair<std::string, int64_t>{"a", 90}, {"n", 60}}) {
        typeKeys(typed);
        const std::string search = field->text;
        SCOPED_TRACE(search);
        const int64_t section = table->numberOfSections() - 1;
        ASSERT_TRUE(pumpUntil([&] { return table->numberOfRowsInSection(section) == matches; }))
            << table->numberOfRowsInSection(section) << " rows\n" << ui_->tree();
        settle();
        ASSERT_TRUE(kit::ui::Keyboard::isVisible());
        const double keyboardTop = kit::ui::Keyboard::frame().y();
        const auto lastMatchBottom = [&]() -> std::optional<double> {
            const auto cell = table->cellForRowAtIndexPath({section, matches - 1});
            if (!cell || !cell->window()) return std::nullopt;
            const auto shown = inWindow(*cell);
            return shown.y() + shown.height();
        };
        const auto atTheEnd = [&] { return table->contentOffset().y >= table->maximumContentOffset().y; };
        // Drags up over the rows above the keyboard, to the end of the list.
        for (int i = 0; i < 40 && !atTheEnd(); ++i) drag({160, 330}, {160, 90});
        settle();
        ui_->saveScreen("window-contact-search-" + search + "-dragged");
        ASSERT_TRUE(lastMatchBottom()) << "the drags do not reach the last match\n" << ui_->tree();
        EXPECT_LE(*lastMatchBottom(), keyboardTop + 0.5) << "the last match lies under the keyboard";
        // The wheel up a little and down again, notch by notch, to the end.
        for (int notch = 0; notch < 3; ++notch) wheelNotch({160, 200}, true);
        for (int notch = 0; notch < 10 && !atTheEnd(); ++notch) wheelNotch({160, 200}, false);
        settle();
        ui_->saveScreen("window-contact-search-" + search + "-wheel");
        ASSERT_TRUE(lastMatchBottom()) << "the wheel does not reach the last match\n" << ui_->tree();
        EXPECT_LE(*lastMatchBottom(), keyboardTop + 0.5) << "the last match lies under the keyboard";
    }
}

}  // namespace
}  // namespace tovik
