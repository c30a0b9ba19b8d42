// Quick dial over the hub's contact list: the four passes that rank the list, the
// case-sensitive prefix match, the single clear match and leaving once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/Group.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TextField.h"
#include "ui/common/CommonNibs.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/contacts/ContactMeshTableViewCell.h"
#include "ui/contacts/QuickDialViewController.h"

namespace tovik::test {
namespace {

class Chooser : public QuickDialViewDelegate {
public:
    // A null contact is recorded as a dash, so an unexpected empty choice shows up in the
    // comparison instead of crashing the test.
    void quickDialViewController(QuickDialViewController&, const std::shared_ptr<Contact>& contact) override {
        chosen.push_back(contact ? contact->displayName() : "-");
    }
    std::vector<std::string> chosen;
};

class QuickDial : public ::testing::Test {
protected:
    void SetUp() override { registerCommonNibs(); }
    // Sets the status before the contact enters the hub's list, so the list receives it in its
    // final state.
    template <class T>
    static std::shared_ptr<T> add(std::shared_ptr<T> contact, int status) {
        contact->setStatus(status);
        Tovik::getContactList()->add(contact);
        return contact;
    }
    static void addUser(const std::string& name, const std::string& fullName, int status) {
        add(User::initWithName(name, fullName), status);
    }
    // Contacts are added before this call, so the screen ranks a complete list when it appears.
    // The half second advanced at the end lets it settle before the test looks at it.
    void open() {
        // The opener stays at the root, so that back has somewhere to go.
        stack = SafeNavigationController::initWithRootViewController(std::make_shared<kit::ui::ViewController>());
        ui.setRootViewController(stack);
        ui.pump();
        screen = std::make_shared<QuickDialViewController>();
        screen->setDelegate(chooser);
        stack->pushViewController(screen, false);
        ui.advance(0.5);
    }
    std::vector<std::string> names(const std::vector<std::shared_ptr<Contact>>& contacts) const {
        std::vector<std::string> out;
        for (const auto& contact : contacts) out.push_back(contact->displayName());
        return out;
    }
    // Replaces the search text key by key, as a person would.
    void typeText(const std::string& text) {
        // The screen sees each text in between: replacing the old text by "Anna" deletes down to
        // nothing, then passes through "A", "An" and "Ann". A match rule that fires on one of
        // these fires here too.
        ASSERT_TRUE(ui.tap(screen->searchBar()->searchField()));
        while (!screen->searchBar()->text().empty()) ASSERT_TRUE(ui.deleteBackward());
        ASSERT_TRUE(ui.type(text));
    }

    // Declared first and so destroyed last: the screen and its stack are released while the
    // harness still exists.
    UiHarness ui;
    std::shared_ptr<SafeNavigationController> stack;
    std::shared_ptr<QuickDialViewController> screen;
    std::shared_ptr<Chooser> chooser = std::make_shared<Chooser>();
};

TEST_F(QuickDial, RanksLiveGroupChannelsThenLiveChannelsThenLiveUsersThenStandby) {
    // The contacts go in out of rank, so the result cannot just be the order of adding. Status 6
    // sends Sam to the end as standby but leaves crew first among the group channels; those with
    // status 0 drop out, and so does the group friends despite its status 1.
    addUser("sam", "Sam", 6);
    addUser("ole", "Ole", 0);
    add(Channel::initWithName("news"), 1);
    addUser("amy", "Amy", 2);
    add(GroupChannel::initWithName("crew"), 6);
    add(Channel::initWithName("quiet"), 0);
    add(Group::initWithName("friends"), 1);
    addUser("bea", "Bea", 1);
    add(GroupChannel::initWithName("shut"), 0);
    open();
    EXPECT_EQ(names(screen->arrayContacts()), (std::vector<std::string>{"crew", "news", "Amy", "Bea", "Sam"}));
    EXPECT_EQ(screen->tableContacts()->numberOfRowsInSection(0), 5);
    auto row = std::dynamic_pointer_cast<ContactMeshTableViewCell>(screen->tableContacts()->cellForRowAtIndexPath({0, 2}));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->labelTitleText->text, "Amy");
    EXPECT_EQ(row->tag, ContactTypeUser);
    EXPECT_EQ(row->selectionStyle, kit::ui::TableViewCellSelectionStyle::Blue);
    ui.saveScreen("quick_dial");
}

TEST_F(QuickDial, TheTextMatchesTheStartOfDisplayNamesAsTyped) {
    addUser("anna", "Anna", 1);
    addUser("hans", "Hans Anner", 1);
    open();
    struct Case {
        const char* typed;
        std::vector<std::string> matches;
    };
    // "an" fails on the case of the first letter, and "Anner" fails because it starts the second
    // word and not the display name. Even without a match the list counts as filtered, so the
    // table is empty instead of falling back to everyone.
    const Case cases[] = {{"An", {"Anna"}}, {"an", {}}, {"H", {"Hans Anner"}}, {"Anner", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        typeText(c.typed);
        EXPECT_TRUE(screen->filteredList());
        EXPECT_EQ(names(screen->arryOfItems()), c.matches);
    }
    typeText("");
    EXPECT_FALSE(screen->filteredList());
    EXPECT_EQ(screen->tableContacts()->numberOfRowsInSection(0), 2);
    // "H" left one match, yet nobody was chosen, since "Hans Anner" goes on with a letter there
    // and not with a blank.
    EXPECT_TRUE(chooser->chosen.empty());
}

TEST_F(QuickDial, DoneEndsTheSearchAndGivesTheTableItsFrameBack) {
    addUser("anna", "Anna", 1);
    addUser("hans", "Hans", 1);
    open();
    const auto frame = screen->tableContacts()->frame();
    typeText("H");
    EXPECT_EQ(screen->tableContacts()->numberOfRowsInSection(0), 1);
    const kit::Rect keyboard{0, 0, 320, kit::ui::Keyboard::kHeight};
    // The notice can come more than once for one keyboard. Taking its height off each time would
    // shrink the table twice.
    for (int notice = 0; notice < 2; ++notice) screen->keyboardDidShow(keyboard);
    EXPECT_EQ(screen->tableContacts()->frame().height(), frame.height() - keyboard.height()) << "shortened once";
    ASSERT_TRUE(ui.tapBarButton(stack, SystemHelper::localize("button_done")));
    // The keyboard's slide in may end after Done.
    ui.advance(0.5);
    // A late notice after Done must not shorten the table again, as nothing would then restore the
    // frame compared below.
    screen->keyboardDidShow(keyboard);
    EXPECT_EQ(screen->searchBar()->text(), "");
    EXPECT_FALSE(screen->filteredList());
    EXPECT_FALSE(screen->searchBar()->searchField()->isFirstResponder());
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_EQ(screen->tableContacts()->frame(), frame);
    EXPECT_EQ(screen->tableContacts()->numberOfRowsInSection(0), 2);
}

TEST_F(QuickDial, OnlyOneMatchWhoseNameGoesOnWithABlankIsChosen) {
    addUser("ab", "Anna Berg", 1);
    addUser("al", "Anna Lind", 1);
    open();
    typeText("Anna");
    EXPECT_TRUE(chooser->chosen.empty()) << "two matches";
    // The text passes through "Anna" and "Anna " on the way, with two matches both times. At "Anna
    // B" just Anna Berg is left, but her name goes on with "e".
    typeText("Anna B");
    EXPECT_TRUE(chooser->chosen.empty()) << "one match, but the name does not go on with a blank";
    // The whole name matches one user, but nothing follows it, so there is no blank to complete
    // the choice.
    typeText("Anna Berg");
    EXPECT_TRUE(chooser->chosen.empty());
}

TEST_F(QuickDial, TheOnlyAnnaIsChosenByHerFirstName) {
    addUser("ab", "Anna Berg", 1);
    open();
    // One user matches already, but the next letter is "n". At "Anna" the next character is the
    // blank, and she is chosen.
    typeText("A");
    EXPECT_TRUE(chooser->chosen.empty());
    typeText("Anna");
    EXPECT_EQ(chooser->chosen, (std::vector<std::string>{"Anna Berg"}));
    // Retyping passes through "Anna" once more, where the rule would hold a second time; the
    // delegate must still have been told just once.
    typeText("Anna ");
    EXPECT_EQ(chooser->chosen.size(), 1u) << "told once";
}

TEST_F(QuickDial, ARowTapReachesTheDelegateOnceAndBackThenDoesNothing) {
    addUser("bea", "Bea", 1);
    addUser("cy", "Cy", 1);
    open();
    const auto row = [&](int64_t index) { return screen->tableContacts()->cellForRowAtIndexPath({0, index}); };
    // Fetched before the first tap, so the other row is at hand for a second tap after the choice
    // is made.
    const auto bea = row(0);
    ASSERT_TRUE(ui.tap(row(1)));
    EXPECT_EQ(chooser->chosen, (std::vector<std::string>{"Cy"}));
    ui.tap(bea);
    // Calls the handler directly, bypassing whatever blocks taps by now, with row 7 of a list of
    // two: after a choice this must neither reach the delegate nor read past the list.
    screen->didSelectRowAtIndexPath(*screen->tableContacts(), {0, 7});
    ui.tapIdentifier("button_back");
    ui.advance(0.5);
    EXPECT_EQ(chooser->chosen, (std::vector<std::string>{"Cy"}));
    EXPECT_EQ(stack->topViewController(), screen) << "back after the choice does not pop";
}

TEST_F(QuickDial, BackPopsWithoutTellingTheDelegate) {
    addUser("bea", "Bea", 1);
    open();
    ASSERT_TRUE(ui.tapIdentifier("button_back"));
    // Lets the way back finish, so that the top screen is read after the pop and not during it.
    ui.advance(1.0);
    EXPECT_NE(stack->topViewController(), screen);
    EXPECT_TRUE(chooser->chosen.empty());
}

}  // namespace
}  // namespace tovik::test
