// The own profile editor: its field limits, what Save sends and in which order,
// a failed upload that leaves the edits to be sent again, and sign-out.
#include <ostream>
#include <string>

#include "OwnProfileFixture.h"
#include "contacts/UserProfile.h"
#include "hub/events/SessionEvents.h"
#include "ui/common/AlertPromptView.h"

namespace tovik::test {
namespace {

using Screen = UpdateUserInfoViewController;

// Runs the editor against the login and profile servers in the process and checks which of them a
// save reaches. E-mail goes to the login server as update_info, the public profile to the profile
// server as update_profile, and a refusal of the first keeps the second from being sent. Tests
// type through the fixture's fields, save, wait for the opener to be told or for an alert, then
// read the recorded requests. The opener's bool is true only for a deleted account, so a plain
// close, a skip and a sign-out all expect false.
class OwnProfile : public OwnProfileFixture {};

// One edit against a field's limit: before fills the field, edit is then put in by a single
// insertion, and taken says whether that insertion should go in.
struct LimitCase {
    const char* name;
    int tag;
    std::string before;  // typed first, one character at a time
    std::string edit;    // then typed at once
    bool taken;
};
// GoogleTest finds this overload by the argument's type and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

class OwnProfileLimits : public OwnProfileFixture, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(OwnProfileLimits, AnEditOverTheLimitIsRefusedWhole) {
    const auto& c = GetParam();
    open();
    field(c.tag)->text.clear();
    // Each letter must be accepted, so that a later refusal can only be due to the edit itself.
    for (const char letter : c.before) ASSERT_TRUE(typeInto(c.tag, std::string(1, letter))) << c.name;
    EXPECT_EQ(typeInto(c.tag, c.edit), c.taken) << c.name;
    // A refused edit must leave nothing behind, not even the part that would have fitted: 40
    // letters and a refused "x" stay 40 letters.
    EXPECT_EQ(field(c.tag)->text, c.taken ? c.before + c.edit : c.before) << c.name;
}

// Four bytes in UTF-8. Twenty of them make 40 units and are taken, twenty-one make 42 and are
// refused, so neither bytes nor visible characters need match the limit.
const std::string kGrin = "\xF0\x9F\x98\x80";  // two UTF-16 units

std::string times(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

// Where a limit has two cases, they sit on either side of it, such as 80 and 81 for the web site.
// Test names may hold only letters, digits and underscores, so the index names the case and the
// sentence is left to PrintTo.
INSTANTIATE_TEST_SUITE_P(
    Fields, OwnProfileLimits,
    ::testing::Values(
        LimitCase{"a 41st character of the full name", Screen::kPublicTagBase, times("n", 40), "x", false},
        LimitCase{"40 pasted into an empty full name", Screen::kPublicTagBase, "", times("n", 40), true},
        LimitCase{"81 pasted into the web site", Screen::kPublicTagBase + 2, "", times("w", 81), false},
        LimitCase{"80 pasted into the web site", Screen::kPublicTagBase + 2, "", times("w", 80), true},
        LimitCase{"a 65th character of the status", Screen::kStatusTag, times("s", 64), "x", false},
        LimitCase{"21 emoji pasted into the location", Screen::kPublicTagBase + 1, "", times(kGrin, 21), false},
        LimitCase{"20 emoji pasted into the location", Screen::kPublicTagBase + 1, "", times(kGrin, 20), true},
        LimitCase{"61 pasted into the e-mail", Screen::kEmailTag, "", times("e", 61), false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(OwnProfile, ShowsTheStoredValuesAndSavesNothingUnchanged) {
    open();
    EXPECT_EQ(editor->email(), "amy@x.org");
    EXPECT_EQ(field(Screen::kEmailTag)->text, "amy@x.org");
    EXPECT_EQ(field(Screen::kPhoneTag)->text, "555 0100");
    EXPECT_FALSE(saveShown());
    ui->saveScreen("own_profile");
    const auto& scroll = editor->scrollView();
    // Content height less the visible height is the furthest offset, which brings the account
    // buttons at the end into view.
    scroll->setContentOffset({0, scroll->contentSize.height - scroll->frame().height()}, false);
    ui->pump();
    ui->saveScreen("own_profile_account_actions");
    // The done key of a table field saves like Save: nothing changed, it closes.
    ASSERT_TRUE(field(Screen::kPublicTagBase + 1)->becomeFirstResponder());
    ASSERT_TRUE(ui->pressReturn());
    ASSERT_TRUE(waitFor([this] { return !opener->finishes.empty(); }));
    EXPECT_EQ(opener->finishes, std::vector<bool>{false});
    EXPECT_TRUE(loginRequests("update_info").empty());
    EXPECT_TRUE(profileRequests("update_profile").empty());
    EXPECT_FALSE(ui->isBusy());
}

TEST_F(OwnProfile, TheStatusFieldsReturnKeyDoesNotSave) {
    open();
    ASSERT_TRUE(typeInto(Screen::kStatusTag, "out"));
    ASSERT_TRUE(ui->pressReturn());
    // Gives a save set off by the return key time to close the editor, so that the empty finishes
    // below mean something.
    ui->advance(0.5);
    EXPECT_TRUE(opener->finishes.empty());
    EXPECT_FALSE(field(Screen::kStatusTag)->isFirstResponder());
    // A pasted text may hold line breaks.
    editor->textFieldChanged(Screen::kStatusTag, "out\nfor lunch");
    ASSERT_TRUE(save());
    ASSERT_TRUE(waitFor([this] { return !opener->finishes.empty(); }));
    EXPECT_EQ(hub()->getCustomStatusText(), "out for lunch") << "line breaks stored as blanks";
}

TEST_F(OwnProfile, ATapWhileTheKeyboardShowsEndsTheEditingAndKeepsTheText) {
    open();
    ASSERT_TRUE(typeInto(Screen::kStatusTag, "away"));
    ui->advance(0.5);
    ui->tapAt({160, 150});
    ui->advance(0.5);
    EXPECT_FALSE(field(Screen::kStatusTag)->isFirstResponder());
    EXPECT_EQ(editor->statusText(), "away");
    EXPECT_TRUE(saveShown());
}

TEST_F(OwnProfile, TheScreenReaderPagesThroughThreePages) {
    open();
    const auto& scroll = editor->scrollView();
    // A page is the visible height less an overlap, so some of the old page stays in view.
    const double page = scroll->frame().height() - UIScrollViewEx::kPageOverlap;
    // The third call still reports true though it cannot move: the offset goes from 0 to one page,
    // to two pages, and stays there.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(editor->accessibilityScroll(UIScrollViewEx::kScrollDirectionDown));
    ui->advance(0.5);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 2 * page) << "no further than the third page";
    EXPECT_TRUE(editor->accessibilityScroll(UIScrollViewEx::kScrollDirectionDown - 1)) << "up";
    ui->advance(0.5);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, page);
}

TEST_F(OwnProfile, OnlyTheEmailChangedSendsTheUserInfoAndNoProfile) {
    open();
    // Typing adds to what the field holds, so the old address has to go first.
    field(Screen::kEmailTag)->text.clear();
    ASSERT_TRUE(typeInto(Screen::kEmailTag, "amy@y.org"));
    ASSERT_TRUE(save());
    ASSERT_TRUE(waitFor([this] { return !opener->finishes.empty(); }));
    const auto sent = loginRequests("update_info");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value("email", ""), "amy@y.org");
    EXPECT_TRUE(profileRequests("update_profile").empty());
}

TEST_F(OwnProfile, ARefusedEmailEndsTheWaitWithoutAnAlertAndSendsNoProfile) {
    network().loginServers().at(0).setAnswer("update_info", {{"error", "invalid email"}});
    open();
    // The name is changed as well, so that a profile upload is due; its absence at the end then
    // shows that the refused e-mail stopped the save.
    ASSERT_TRUE(typeInto(Screen::kPublicTagBase, "Amy Pond"));
    ASSERT_TRUE(typeInto(Screen::kEmailTag, "x"));
    ASSERT_TRUE(save());
    ASSERT_TRUE(waitFor([this] { return !ui->isBusy(); }));
    // One more second lets a late alert, close or upload appear before the checks that there was
    // none.
    ui->advance(1);
    EXPECT_TRUE(opener->finishes.empty());
    EXPECT_EQ(ui->visibleAlert(), nullptr);
    EXPECT_TRUE(profileRequests("update_profile").empty());
    EXPECT_TRUE(saveShown());
}

TEST_F(OwnProfile, AFailedUploadLeavesTheEditsForASecondSave) {
    // The server now checks amy's uploads against another key, so the upload arrives and is
    // recorded but is turned down.
    refuseUploads();
    open();
    ASSERT_TRUE(typeInto(Screen::kPublicTagBase, "Amy Pond"));
    ASSERT_TRUE(save());
    ASSERT_TRUE(waitFor([this] { return alertSays("text_error_updating_profile"); }));
    EXPECT_FALSE(ui->isBusy());
    EXPECT_TRUE(opener->finishes.empty());
    // aProfile is the stored copy and eProfile the one being edited; a new name may reach the
    // stored copy only once the server has accepted it.
    EXPECT_NE(editor->aProfile()->userFullName(), "Amy Pond") << "the stored profile is what the server has";
    ui->saveScreen("own_profile_upload_failed");
    ASSERT_TRUE(ui->tapAlertButton(SystemHelper::localize("button_ok")));
    EXPECT_TRUE(saveShown());

    acceptUploads();
    ASSERT_TRUE(save());
    ASSERT_TRUE(waitFor([this] { return !opener->finishes.empty(); }));
    const auto uploads = profileRequests("update_profile");
    // The refused upload counts too, so two requests are expected, and the second must carry the
    // name again.
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads.back().body["profile"].value("name", ""), "Amy Pond");
    const auto stored = network().profileServer().profile(kUser, false);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->value("name", ""), "Amy Pond");
}

TEST_F(OwnProfile, ASignOutClosesTheScreenAndItsOpenPrompt) {
    open();
    ASSERT_TRUE(tapInScroll(editor->buttonDeleteAccount()));
    ASSERT_TRUE(ui->tapAlertButton(SystemHelper::localize("button_yes")));
    ASSERT_NE(editor->alertPrompt(), nullptr);
    ASSERT_TRUE(editor->alertPrompt()->isVisible());
    // The event is sent directly, with no real sign-out behind it, to test the editor's reaction
    // alone. Both the prompt and the screen under it must go.
    hub()->sendEvent(std::make_shared<SignOutCompletedEvent>(false, false));
    ASSERT_TRUE(waitFor([this] { return !opener->finishes.empty(); }));
    EXPECT_EQ(editor->alertPrompt(), nullptr);
    EXPECT_EQ(ui->visibleAlert(), nullptr);
    EXPECT_EQ(opener->finishes, std::vector<bool>{false});
}

TEST_F(OwnProfile, AfterASignUpOnlyTheSkipRowAndThePrivacyPolicyShow) {
    // Built by hand instead of with open(), which would show the cancel button and wait for the
    // user info.
    editor = UpdateUserInfoViewController::init();
    editor->delegate = opener;
    editor->setShowSkip(true);
    stack = SafeNavigationController::initWithRootViewController(editor);
    ui->setRootViewController(stack);
    ui->pump();
    EXPECT_EQ(editor->tableSkip()->numberOfRowsInSection(0), 1);
    EXPECT_TRUE(editor->navigationItem()->leftBarButtonItems().empty());
    std::vector<bool> shown;
    for (const auto& button : editor->actionButtons()) shown.push_back(!button->hidden);
    // Compares the whole list in button order, so a button that wrongly appears fails as surely as
    // a missing policy button, the fourth.
    EXPECT_EQ(shown, (std::vector<bool>{false, false, false, true, false}));
    ui->saveScreen("own_profile_first_run");
    ASSERT_TRUE(ui->tapText(SystemHelper::localize("profile_skip_text")));
    EXPECT_EQ(opener->finishes, std::vector<bool>{false});
}

TEST_F(OwnProfile, NoLanguageChosenPutsTheClientLanguageInTheWorkingCopy) {
    open();
    editor->didSelectRowAtIndexPath(*editor->tablePublicUserInfo(), {0, Screen::kRowLanguages});
    // The list is pushed on the stack some time after the row is selected; the cast waits for the
    // right kind of screen, not just any change.
    ASSERT_TRUE(waitFor([this] {
        return std::dynamic_pointer_cast<SelectionViewController>(stack->topViewController()) != nullptr;
    }));
    auto choice = std::dynamic_pointer_cast<SelectionViewController>(stack->topViewController());
    ui->saveScreen("own_profile_languages");
    // Done is pressed with nothing selected. The working copy must then hold the client's language
    // as its single entry instead of an empty list.
    choice->donePressed();
    ASSERT_TRUE(waitFor([this] { return stack->topViewController() == editor; }));
    EXPECT_EQ(editor->eProfile()->languages(), std::vector<std::string>{hub()->language()});
}

}  // namespace
}  // namespace tovik::test
