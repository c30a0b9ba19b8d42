// The user search signed in on the network: what each typed text asks the service,
// the rows and profiles of the users found, and the invitation of a person nobody
// knows by e-mail or text message with the network's invitation code.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "AddContactsFixture.h"
#include "app/AnalyticsSink.h"
#include "app/AnalyticsTrackerImpl.h"
#include "app/TovikAppDelegate.h"
#include "foundation/Constants.h"
#include "foundation/PersistentStorageImpl.h"
#include "hub/events/ContactEvents.h"
#include "kit/ui/TableViewCell.h"
#include "ui/common/SelectionViewController.h"
#include "ui/contacts/KnownAddressBookUsersFile.h"

namespace tovik::test {
namespace {

using kit::ui::MailComposeResult;
using kit::ui::MailComposeViewController;
using kit::ui::MessageComposeResult;
using kit::ui::MessageComposeViewController;

// Four kinds of search outcome are set up here: bob is a contact with an account, carl an account
// but no contact, three accounts share one phone number, and any other text finds nobody.
class AddContactSearch : public AddContacts {
protected:
    void SetUp() override {
        start(users({{{"name", "bob"}}}));
        // The contact list given to start() does not make bob findable; the search asks the login
        // servers, so he needs an account there as well.
        account("bob", "bob@x.org");
        account("carl", "carl@x.org");
        // A second sign-up of the own name, and two others, behind one number.
        for (const char* name : {"ZED", "amy", "Bea"}) account(name, "", "15550001111");
    }
    // Keeps the order of the rows, so comparing the result checks sorting too. A user without a
    // name becomes "-" and still counts as a row.
    static std::vector<std::string> names(const std::vector<std::shared_ptr<User>>& users) {
        std::vector<std::string> found;
        for (const auto& user : users) found.push_back(user->name().value_or("-"));
        return found;
    }
    // The search finished: its rows, or the invitation offer when nobody was found.
    bool answered(AddContactViewController& search) {
        // Not being busy is not enough: with nobody found, the wait must last until another screen
        // covers the search. Rows left by an earlier search satisfy the second half, so there the
        // busy flag alone holds the wait back.
        return waitFor([&] { return !search.busy() && (!search.contacts().empty() || top().get() != &search); });
    }
};

// One search screen serves all the cases, so each has to leave it on top and idle for the next.
TEST_F(AddContactSearch, TheTrimmedTextIsSearchedAsANameOrWithTenDigitsAsTheDigitsAlone) {
    const auto search = openSearch();
    ASSERT_NE(search, nullptr);
    struct Case {
        const char* typed;
        json query;  // the find_username body's name or phone list
        std::vector<std::string> rows;
    };
    // "+1 (555) 000-1111" holds eleven digits and goes out as the phone list ["15550001111"];
    // "555-1234" holds seven, so it goes out as a name with its dash kept. The number also belongs
    // to ZED, who must not appear among the rows. "amy" before "Bea" shows that case is ignored,
    // since by bytes the capital B would come first.
    const Case cases[] = {
        {"  carl  ", json("carl"), {"carl"}},
        {"carl@x.org", json("carl@x.org"), {"carl"}},
        {"+1 (555) 000-1111", json::array({"15550001111"}), {"amy", "Bea"}},
        {"555-1234", json("555-1234"), {}},
    };
    for (const auto& c : cases) {
        // Counted before typing, so the wait below is for exactly one more request; a request sent
        // per keystroke would push the count past it.
        const auto before = finds().size();
        searchFor(*search, c.typed);
        ASSERT_TRUE(waitFor([&] { return finds().size() == before + 1; })) << c.typed;
        const auto body = finds().back();
        // The type of the expected value picks the field: a list is compared with the phone field,
        // a string with the username.
        EXPECT_EQ(c.query.is_array() ? body["phone"] : body["username"], c.query) << c.typed;
        if (c.query.is_array()) {
            EXPECT_EQ(body["email"], json::array()) << c.typed;
        }
        ASSERT_TRUE(answered(*search)) << c.typed;
        EXPECT_EQ(names(search->contacts()), c.rows) << c.typed;
        if (c.rows.empty()) {
            // Nobody found: the invitation offer, left by back.
            ASSERT_NE(std::dynamic_pointer_cast<SelectionViewController>(top()), nullptr) << c.typed;
            EXPECT_EQ(search->labelTableHeader()->text, SystemHelper::localize("contact_search_nomatch"));
            ui->saveScreen("add_contact_invite_offer");
            ASSERT_TRUE(back());
            ASSERT_TRUE(waitFor([&] { return top() == search; })) << c.typed;
            // Coming back from the offer must not leave the spinner turning, as no request is
            // under way any more.
            EXPECT_FALSE(search->activity()->isAnimating());
        }
    }
    // The rows of the phone search stay while the text is edited; those of a name
    // search go.
    searchFor(*search, "+1 (555) 000-1111");
    ASSERT_TRUE(answered(*search));
    ASSERT_TRUE(ui->tap(search->searchBar()->searchField()));
    // One more character is enough to count as an edit; the search key is not pressed, so the rows
    // seen next are still those of the finished phone search.
    ASSERT_TRUE(ui->type("2"));
    EXPECT_EQ(names(search->contacts()), (std::vector<std::string>{"amy", "Bea"}));
    ui->saveScreen("add_contact_search_results");
    searchFor(*search, "carl");
    ASSERT_TRUE(answered(*search));
    ASSERT_TRUE(ui->tap(search->searchBar()->searchField()));
    ASSERT_TRUE(ui->type("x"));
    EXPECT_TRUE(search->contacts().empty());
    EXPECT_EQ(search->labelTableHeader()->text, SystemHelper::localize("contact_search_help"));

    // Blanks only: the field empties and nothing is asked.
    const auto before = finds().size();
    // The second that passes gives a wrongly sent request time to reach the servers before the
    // count is compared.
    searchFor(*search, "   ");
    ui->advance(1);
    EXPECT_EQ(finds().size(), before);
    EXPECT_EQ(search->searchBar()->text(), "");
    EXPECT_FALSE(search->busy());
}

// The test answers for the profile with result codes instead of pressing its buttons, so what is
// checked is how the search reacts to each code.
TEST_F(AddContactSearch, AFoundContactOpensItsProfileAndAStrangerOneThatOffersToAdd) {
    const auto search = openSearch();
    ASSERT_NE(search, nullptr);
    // The flag is what isContactAddRequest() must return: false for bob, who is in the contact
    // list, true for carl, who is not.
    for (const auto& [name, offersAdd] : {std::pair{"bob", false}, std::pair{"carl", true}}) {
        searchFor(*search, name);
        ASSERT_TRUE(answered(*search)) << name;
        ASSERT_EQ(names(search->contacts()), std::vector<std::string>{name});
        ASSERT_TRUE(ui->tapText(name));
        const auto profile = topAs<UserProfileViewController>();
        ASSERT_NE(profile, nullptr) << name;
        EXPECT_EQ(profile->isContactAddRequest(), offersAdd) << name;
        EXPECT_TRUE(profile->backToDelegate);
        EXPECT_EQ(profile->title, SystemHelper::localize("menu_add_contact"));
        // Back from the profile: the search again.
        profile->answer(15);
        // The next round types into this same search screen, so it must be on top again first.
        // After the last round carl's row is still listed, which is why he can be tapped below
        // without a new search.
        ASSERT_TRUE(waitFor([&] { return top() == search; })) << name;
    }
    // Adding carl from the profile ends the search: the chooser shows again.
    ASSERT_TRUE(ui->tapText("carl"));
    const auto profile = topAs<UserProfileViewController>();
    ASSERT_NE(profile, nullptr);
    // The contact is added through the hub directly, and the wait makes sure it is in the list
    // before the profile reports it as added.
    hub()->addContact("carl", false);
    ASSERT_TRUE(waitFor([&] { return user("carl") != nullptr; }));
    profile->answer(AddContactViewController::kProfileAdded);
    ASSERT_TRUE(waitFor([&] { return top() == chooser; }));
    EXPECT_TRUE(search->returningToDelegate());
    // Adding an existing user is not an invitation, so the count of outgoing invitations stays at
    // zero.
    EXPECT_EQ(invitationsRecorded(), 0);
}

TEST_F(AddContactSearch, TalkingToAFoundContactOpensTheTalkScreenFromTheTab) {
    const auto search = openSearch();
    ASSERT_NE(search, nullptr);
    searchFor(*search, "bob");
    ASSERT_TRUE(answered(*search));
    ASSERT_TRUE(ui->tapText("bob"));
    const auto profile = topAs<UserProfileViewController>();
    ASSERT_NE(profile, nullptr);
    profile->answer(AddContactViewController::kProfileTalk);
    // Neither the search nor the chooser stays under the talk screen.
    ASSERT_TRUE(waitFor([&] { return stack->viewControllers().size() == 2 && top() != tab; }))
        << testing::PrintToString(ui->stack(*stack));
    // The front of the stack is its root: the tab must remain there and not be replaced along with
    // the screens that were above it.
    EXPECT_EQ(stack->viewControllers().front(), tab);
}

// Each case runs the whole way from the tab through chooser, search and offer to the composer and
// back, with counts taken before and compared after, because invitations and reports pile up over
// the cases.
TEST_F(AddContactSearch, AnInvitationGoesOutWithTheNetworksCodeAndCountsOnlyWhenSent) {
    using Result = std::optional<int>;  // a composer's outcome; none: the device offers none
    struct Case {
        const char* what;
        int kind;
        Result result;
        bool recorded;
    };
    const int sms = AddContactViewController::kInviteSms, mail = AddContactViewController::kInviteEmail;
    // A mail saved as a draft counts like a sent one; cancelled and failed messages do not, nor
    // does a device without a composer.
    const Case cases[] = {
        {"text sent", sms, static_cast<int>(MessageComposeResult::Sent), true},
        {"text cancelled", sms, static_cast<int>(MessageComposeResult::Cancelled), false},
        {"text failed", sms, static_cast<int>(MessageComposeResult::Failed), false},
        {"mail sent", mail, static_cast<int>(MailComposeResult::Sent), true},
        {"mail saved", mail, static_cast<int>(MailComposeResult::Saved), true},
        {"mail failed", mail, static_cast<int>(MailComposeResult::Failed), false},
        {"no text composer", sms, std::nullopt, false},
        {"no mail composer", mail, std::nullopt, false},
    };
    // The tracker is a single shared instance, so its sink is replaced before the first case and
    // collects the hits of all of them.
    auto analytics = std::make_shared<RecordingAnalyticsSink>();
    AnalyticsTrackerImpl::get().setSink(analytics);
    AnalyticsTrackerImpl::get().start("2026-12-01");
    // The labels of the reports of sent invitations.
    const auto reported = [&] {
        std::vector<std::string> labels;
        for (const auto& hit : analytics->hits())
            if (hit.kind == AnalyticsHit::Kind::Event && hit.action == "user_inv_sent") labels.push_back(hit.label);
        return labels;
    };
    int codes = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto reportsBefore = reported().size();
        // Mail and text are switched together: a case without a result runs on a device that can
        // send neither.
        deviceSends(c.result.has_value(), c.result.has_value());
        // The outbox takes what is sent, unless the case wants it to refuse.
        std::filesystem::remove_all(kit::ui::Outbox::folder());
        const bool refuse = c.result && *c.result == (c.kind == sms ? static_cast<int>(MessageComposeResult::Failed)
                                                                    : static_cast<int>(MailComposeResult::Failed));
        // A plain file in the place of the outbox folder keeps messages from being stored there.
        // The failed cases then finish the composer with Sent, and the failure comes from the
        // outbox instead of being handed in.
        if (refuse) std::ofstream(kit::ui::Outbox::folder()) << "x";
        const auto search = openSearch();
        ASSERT_NE(search, nullptr);
        // Neither text matches an account, and seven digits are too few for a phone search, so
        // both lead to the invitation offer.
        const std::string typed = c.kind == sms ? "555-0199" : "new@x.org";
        searchFor(*search, typed);
        ASSERT_TRUE(answered(*search));
        ASSERT_NE(std::dynamic_pointer_cast<SelectionViewController>(top()), nullptr);
        const auto recordedBefore = invitationsRecorded();
        ASSERT_TRUE(ui->tapText(SystemHelper::localize(c.kind == sms ? "contact_invite_sms" : "contact_invite_email")));
        // The endpoint numbers its codes in order, and one is used up in every case, even when no
        // composer can open. The counter therefore advances before the outcome is looked at; the
        // third case expects "invite-3".
        const std::string code = "invite-" + std::to_string(++codes);
        const std::string link = Constants::generateInviteUrl() + "/" + code;
        if (!c.result) {
            ASSERT_TRUE(waitFor([&] { return top() == chooser; }));
        } else if (c.kind == sms) {
            const auto shown = composer<MessageComposeViewController>();
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->recipients(), std::vector<std::string>{typed});
            EXPECT_NE(shown->body().find(link), std::string::npos) << shown->body();
            EXPECT_NE(shown->body().find(kAccount), std::string::npos) << shown->body();
            // The search stays busy while the composer is open, since the outcome decides whether
            // the invitation is recorded.
            EXPECT_TRUE(search->busy());
            if (codes == 1) ui->saveScreen("add_contact_sms_invitation");
            ASSERT_TRUE(refuse ? ui->finishMessage(MessageComposeResult::Sent)
                               : ui->finishMessage(static_cast<MessageComposeResult>(*c.result)));
        } else {
            const auto shown = composer<MailComposeViewController>();
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->toRecipients(), std::vector<std::string>{typed});
            EXPECT_NE(shown->messageBody().find(link), std::string::npos) << shown->messageBody();
            EXPECT_FALSE(shown->isHTML());
            EXPECT_FALSE(shown->subject().empty());
            ASSERT_TRUE(refuse ? ui->finishMail(MailComposeResult::Sent)
                               : ui->finishMail(static_cast<MailComposeResult>(*c.result)));
        }
        // The search reported nil and 0: the chooser took it away.
        ASSERT_TRUE(waitFor([&] { return top() == chooser; }));
        EXPECT_EQ(stack->presentedViewController(), nullptr);
        // This holds without a composer too: "no text composer" follows a mail case, so finding
        // "555-0199" as the last request shows that the code was asked for before the composer was
        // given up.
        EXPECT_EQ(invitationRequests().back(), json::array({typed}));
        EXPECT_EQ(invitationsRecorded(), recordedBefore + (c.recorded ? 1 : 0));
        if (c.recorded) {
            ASSERT_NE(invitation(code), nullptr);
            // One recipient was invited, so the code has one use left.
            EXPECT_EQ(invitation(code)->remaining(), 1);
        }
        // Reported without the code, which would admit the invited person.
        const auto labels = reported();
        EXPECT_EQ(labels.size(), reportsBefore + (c.recorded ? 1 : 0));
        // As many empty labels as labels in total means that no report carries any text, the code
        // included.
        EXPECT_EQ(std::count(labels.begin(), labels.end(), ""), static_cast<long>(labels.size()));
        // Removes the blocking file as well as stored messages, so that neither reaches the next
        // case or a later test.
        std::filesystem::remove_all(kit::ui::Outbox::folder());
        ASSERT_TRUE(back());
        ASSERT_TRUE(waitFor([&] { return top() == tab; }));
    }
}

// With codes switched off at the endpoint, the message still goes out, but there is no code under
// which an invitation could be looked up later.
TEST_F(AddContactSearch, AFailingEndpointStillOffersThePlainLinkButRecordsNothing) {
    ui->network()->contentPages().pages().setInvitationCodes(false);
    const auto search = openSearch();
    ASSERT_NE(search, nullptr);
    searchFor(*search, "new@x.org");
    ASSERT_TRUE(answered(*search));
    // The offer lets a typed e-mail address be answered with a text message too; the choice of way
    // does not depend on what was typed.
    ASSERT_TRUE(ui->tapText(SystemHelper::localize("contact_invite_sms")));
    const auto shown = composer<MessageComposeViewController>();
    ASSERT_NE(shown, nullptr);
    // Just the address and its slash are looked for, as no code is known that could follow.
    EXPECT_NE(shown->body().find(Constants::generateInviteUrl() + "/"), std::string::npos) << shown->body();
    ASSERT_TRUE(ui->finishMessage(MessageComposeResult::Sent));
    ASSERT_TRUE(waitFor([&] { return top() == chooser; }));
    EXPECT_EQ(kit::ui::Outbox::sent().size(), 1u);
    EXPECT_EQ(invitationsRecorded(), 0);
}

TEST_F(AddContactSearch, OnlyTheAnswerToItsOwnFindUsersRequestIsTaken) {
    const auto search = openSearch();
    ASSERT_NE(search, nullptr);
    searchFor(*search, "15550001111");
    // Busy must already be set when the search key returns, or the foreign answer below would meet
    // a screen that waits for nothing.
    ASSERT_TRUE(search->busy());
    // Another screen's request answered first (the network's answer takes a round trip).
    hub()->sendEvent(FindUsersResultEvent::initWithResults({{"userslist", {"mallory"}}}, 999999));
    ui->pump();
    EXPECT_TRUE(search->busy());
    EXPECT_TRUE(search->contacts().empty());
    ASSERT_TRUE(answered(*search));
    EXPECT_EQ(names(search->contacts()), (std::vector<std::string>{"amy", "Bea"}));
}

// The shell and the search both hear the hub, so a find-users answer reaches both, and the shell
// must leave alone one it did not ask for.
TEST_F(AddContactSearch, TheShellsWeeklyMatchingTakesNoAnswerOfTheSearch) {
    // The shell hears the hub, as after its launch.
    hub()->addListener(TovikAppDelegate::sharedInstance().handle());
    // A known entry is stored beforehand, so that an overwrite with the search's users, amy and
    // Bea, would show at the end.
    KnownAddressBookUsersFile::write(std::vector<std::string>{"old"});
    // The shell's own matching under way.
    TovikAppDelegate::sharedInstance().setFindingTovikUsers(true);
    const auto search = openSearch();
    ASSERT_NE(search, nullptr);
    searchFor(*search, "15550001111");
    ASSERT_TRUE(answered(*search));
    // Leaves the shell time to react after the search has its rows; checking at once could miss a
    // late write.
    ui->advance(1);
    // Still set, because the shell's own matching has had no answer; the search's answer must not
    // end it.
    EXPECT_TRUE(TovikAppDelegate::sharedInstance().findingTovikUsers());
    const auto stored = PersistentStorageImpl::getInstance()->getDictionary(KnownAddressBookUsersFile::kStorageKey);
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)[KnownAddressBookUsersFile::kUsersKey], json::array({"old"}));
}

}  // namespace
}  // namespace tovik::test
