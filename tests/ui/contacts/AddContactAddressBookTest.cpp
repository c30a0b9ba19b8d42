// The address-book screen signed in on the network: the users found among the
// address book's people listed first, each picked user added once and one at a
// time, the other picked people invited by text message or e-mail (mail first)
// with the network's code, and what ends the adding.
#include "AddContactsFixture.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/SessionEvents.h"
#include "kit/ui/TableViewCell.h"
#include "ptt/AddressbookHelper.h"
#include "support/HeldCommandThread.h"

namespace tovik::test {
namespace {

using kit::ui::MailComposeResult;
using kit::ui::MailComposeViewController;
using kit::ui::MessageComposeResult;
using kit::ui::MessageComposeViewController;

class AddContactAddressBook : public AddContacts {
protected:
    void SetUp() override {
        addressBook({
            {"Erin", "Moss", {"erin@x.org"}, {}},
            {"Bob", "Stone", {"bob@x.org"}, {}},
            {"Fay", "Gold", {"fay@x.org"}, {}},
            {"Ian", "Kerr", {"ian@x.org"}, {}},
            {"Dan", "Ray", {"dan@x.org"}, {{std::nullopt, "555 010-0199"}}},
            {"Eve", "Fox", {}, {{std::nullopt, "12-345"}}},
            {"Gus", "Hill", {"gus@x.org"}, {}},
            {"Hal", "Ives", {"hal@x.org"}, {}},
        });
        start(users({{{"name", "bob"}}}));
        for (const char* name : {"bob", "erin", "fay", "ian"}) account(name, std::string(name) + "@x.org");
    }
    // The screen, once the service has answered which people are users.
    std::shared_ptr<AddContactAddressBookViewController> openBook() {
        chooser = openChooser();
        if (!chooser || !pickWay("contact_addressbook")) return nullptr;
        auto book = topAs<AddContactAddressBookViewController>();
        if (!book || !waitFor([&] { return !book->busy() && !book->tovikUsers().empty(); })) return nullptr;
        ui->advance(0.5);
        return book;
    }
    std::optional<kit::ui::IndexPath> find(AddContactAddressBookViewController& book, const std::string& title,
                                           int64_t fromSection = 0) {
        auto& table = *book.tableAddressBook();
        for (int64_t section = fromSection; section < book.numberOfSectionsInTableView(table); ++section)
            for (int64_t row = 0; row < book.numberOfRowsInSection(table, section); ++row)
                if (book.cellForRowAtIndexPath(table, {section, row})->textLabel->text == title)
                    return kit::ui::IndexPath{section, row};
        return std::nullopt;
    }
    // A tap on the person's row (in section 0 for a found user, else below it).
    void pick(AddContactAddressBookViewController& book, const std::string& title, bool found = false) {
        const auto path = find(book, title, found ? 0 : 1);
        ASSERT_TRUE(path) << title;
        if (found) {
            ASSERT_EQ(path->section, 0) << title;
        }
        book.tableAddressBook()->scrollToRowAtIndexPath(*path, kit::ui::ScrollPosition::Middle, false);
        ui->pump();
        ASSERT_TRUE(ui->tap(book.tableAddressBook()->cellForRowAtIndexPath(*path))) << title;
    }
    bool done(AddContactAddressBookViewController&) {
        return ui->tapBarButton(stack, SystemHelper::localize("button_done"));
    }
    static bool listed(const std::string& name) { return user(name) != nullptr; }
};

TEST_F(AddContactAddressBook, TheUsersFoundComeFirstThenEveryoneByInitial) {
    const auto book = openBook();
    ASSERT_NE(book, nullptr);
    const auto titles = book->sectionTitles();
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.front(), AddressbookHelper::kFoundUsersSection);
    auto& table = *book->tableAddressBook();
    // Bob is a contact already: only the others are offered, by name.
    std::vector<std::string> found;
    for (int64_t row = 0; row < book->numberOfRowsInSection(table, 0); ++row)
        found.push_back(book->cellForRowAtIndexPath(table, {0, row})->detailTextLabel->text);
    EXPECT_EQ(found, (std::vector<std::string>{"fay", "ian", "erin"}));
    EXPECT_EQ(table.sectionIndexTitles(), titles);
    const auto eve = find(*book, "Eve Fox", 1);
    ASSERT_TRUE(eve);
    const auto row = book->cellForRowAtIndexPath(table, *eve);
    EXPECT_EQ(row->detailTextLabel->text, "12-345");
    EXPECT_EQ(row->accessibilityLabel, "Eve Fox, , " + SystemHelper::localize("label_not_selected"));
    ui->saveScreen("add_contact_address_book");
}

TEST_F(AddContactAddressBook, EachPickedUserIsAddedOnceAndPeopleWithANumberAreInvitedByText) {
    const auto book = openBook();
    ASSERT_NE(book, nullptr);
    // The found user and the same person among the letters, a person with a
    // number and an address, and one with a short number.
    pick(*book, "Erin Moss", true);
    pick(*book, "Erin Moss");
    pick(*book, "Dan Ray");
    pick(*book, "Eve Fox");
    const auto heard = listen();
    ASSERT_TRUE(done(*book));
    const auto shown = composer<MessageComposeViewController>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(heard->added, std::vector<std::string>{"erin"});
    EXPECT_TRUE(heard->errors.empty()) << testing::PrintToString(heard->errors);
    EXPECT_EQ(shown->recipients(), (std::vector<std::string>{"12-345", "555 010-0199"}));
    // The endpoint hears the ten digits alone, the short number as written.
    EXPECT_EQ(invitationRequests().back(), json::array({"12-345", "5550100199"}));
    EXPECT_EQ(stack->presentedViewController(), shown) << "no mail composer";
    ASSERT_TRUE(ui->finishMessage(MessageComposeResult::Sent));
    ASSERT_TRUE(waitFor([&] { return top() == chooser; }));
    ASSERT_NE(invitation("invite-1"), nullptr);
    EXPECT_EQ(invitation("invite-1")->remaining(), 2);
}

TEST_F(AddContactAddressBook, MailGoesFirstThenTextsAndOnlyWhatWasSentCounts) {
    struct Case {
        const char* what;
        bool mailComposer;
        MailComposeResult mail;
        MessageComposeResult text;
        int remaining;  // 0: nothing recorded
    };
    const Case cases[] = {
        {"both sent", true, MailComposeResult::Sent, MessageComposeResult::Sent, 3},
        {"mail cancelled", true, MailComposeResult::Cancelled, MessageComposeResult::Sent, 1},
        {"both cancelled", true, MailComposeResult::Cancelled, MessageComposeResult::Cancelled, 0},
        {"no mail composer", false, MailComposeResult::Cancelled, MessageComposeResult::Sent, 1},
    };
    int codes = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        deviceSends(c.mailComposer, true);
        const auto book = openBook();
        ASSERT_NE(book, nullptr);
        for (const char* person : {"Gus Hill", "Hal Ives", "Eve Fox"}) pick(*book, person);
        const auto recorded = invitationsRecorded();
        ASSERT_TRUE(done(*book));
        const std::string code = "invite-" + std::to_string(++codes);
        if (c.mailComposer) {
            const auto mail = composer<MailComposeViewController>();
            ASSERT_NE(mail, nullptr);
            EXPECT_EQ(mail->toRecipients(), (std::vector<std::string>{"gus@x.org", "hal@x.org"}));
            EXPECT_NE(mail->messageBody().find(code), std::string::npos);
            EXPECT_TRUE(book->busy());
            ASSERT_TRUE(ui->finishMail(c.mail));
        }
        const auto text = composer<MessageComposeViewController>();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->recipients(), std::vector<std::string>{"12-345"});
        ASSERT_TRUE(ui->finishMessage(c.text));
        ASSERT_TRUE(waitFor([&] { return top() == chooser; }));
        EXPECT_EQ(invitationsRecorded(), recorded + (c.remaining > 0 ? 1 : 0));
        if (c.remaining > 0) {
            ASSERT_NE(invitation(code), nullptr);
            EXPECT_EQ(invitation(code)->remaining(), c.remaining);
        }
        ASSERT_TRUE(back());
        ASSERT_TRUE(waitFor([&] { return top() == tab; }));
    }
}

TEST_F(AddContactAddressBook, ADuplicateGoesOnAnotherErrorStopsAndASignOutEndsTheWait) {
    const auto book = openBook();
    ASSERT_NE(book, nullptr);
    for (const char* name : {"Erin Moss", "Fay Gold", "Ian Kerr"}) pick(*book, name);
    // The hub's command thread held, so that no add is answered but by the test.
    HeldCommandThread held(*hub());
    ASSERT_TRUE(held.holds());
    ASSERT_TRUE(done(*book));
    ui->pump();
    ASSERT_EQ(book->tovikUsersToAdd().size(), 2u);
    const auto answer = [&](int code) {
        hub()->sendEvent(Event::initWithTypeAndErrorCode(EVENT_ERROR, code));
        ui->advance(0.1);
    };
    answer(AddContactAddressBookViewController::kErrorDuplicateContact);
    EXPECT_EQ(book->tovikUsersToAdd().size(), 1u) << "the next add went out";
    EXPECT_TRUE(book->busy());
    answer(7);
    EXPECT_FALSE(book->busy());
    EXPECT_EQ(book->tovikUsersToAdd().size(), 1u) << "the rest stays queued";
    EXPECT_FALSE(book->processingResults());

    // Done again takes up the adding; signing out ends the wait for its answer.
    ASSERT_TRUE(done(*book));
    ui->pump();
    EXPECT_TRUE(book->busy());
    hub()->sendEvent(std::make_shared<SignOutCompletedEvent>(false, false));
    ui->advance(0.1);
    EXPECT_FALSE(book->busy());
    EXPECT_FALSE(book->processingResults());
    EXPECT_EQ(top(), book);
    held.release();
    // The held adds' answers come to nobody waiting for them.
    ASSERT_TRUE(waitFor([&] { return listed("erin") && listed("fay") && listed("ian"); }));
    ui->advance(0.5);
    EXPECT_EQ(top(), book);
    EXPECT_FALSE(book->processingResults());
}

}  // namespace
}  // namespace tovik::test
