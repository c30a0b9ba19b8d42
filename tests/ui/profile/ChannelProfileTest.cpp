// The channel profile's openers, modes, rows, bar buttons, staff buttons, limits,
// selections and menu bar.
#include "ui/profile/ChannelProfileFixture.h"

#include "contacts/ChannelInvitation.h"
#include "kit/accessibility/ScreenReader.h"
#include "kit/ui/NavigationItem.h"
#include "ui/profile/ChannelProfileEditPathViewController.h"
#include "ui/profile/ChannelProfileOptions.h"

namespace tovik {
namespace {

// These tests open the profile for different channels and roles and compare what it offers, such
// as rows, buttons, limits and choices, with tables of expected values. The contact list decides
// much of the outcome, so each test signs in and lists its channels before it makes a controller.
// The helpers turn the screen's controls into plain strings and numbers, so that one comparison
// covers a whole bar or table. Row taps go through the fixture's tapRow, while many answers are
// handed straight to the screen's selection handler.
class ChannelProfileTest : public ChannelProfileFixture {
protected:
    // The right bar buttons: their titles, else their accessibility labels.
    std::vector<std::string> rightItems() const {
        // Fixed spaces are left out, since they are only gaps between the buttons.
        std::vector<std::string> items;
        for (const auto& item : screen->navigationItem()->rightBarButtonItems())
            if (!item->isFixedSpace()) items.push_back(item->hasTitle() ? item->title : item->accessibilityLabel);
        return items;
    }
    // The menu-bar controls shown, as "kind@slot".
    std::vector<std::string> menuShown() const {
        // The order of this list is the order of the result, so expected values must name the
        // controls in this order and not by slot. That is why "top@1" comes after "flag@6".
        const std::pair<const char*, std::shared_ptr<kit::ui::Button>> controls[] = {
            {"camera", screen->buttonCamera}, {"share", screen->buttonShare}, {"favorite", screen->buttonFavorite},
            {"flag", screen->buttonFlag}, {"top", screen->buttonTopUsers}};
        std::vector<std::string> shown;
        for (const auto& [name, button] : controls) {
            if (button->hidden) continue;
            // A button's slot is the index of the position with the same x. If none matches, the
            // slot equals the number of positions, which agrees with no expected value.
            size_t slot = 0;
            const auto& slots = screen->arrayPositions;
            while (slot < slots.size() && slots[slot].x() != button->frame().x()) ++slot;
            shown.push_back(std::string(name) + "@" + std::to_string(slot));
        }
        return shown;
    }
    // The kinds with the phone row inserted before the image row when the service asks for phones.
    static std::vector<int> withPhone(std::vector<int> kinds) {
        // Whether phones are asked for depends on the client's setting, so the tables below leave
        // that row out and it is added here when needed.
        if (!Tovik::getClient()->getPhoneVerificationEnabled()) return kinds;
        const auto image = std::find(kinds.begin(), kinds.end(), ChannelInfoRowImageSupport);
        // In the view rows, for example, the image row has index 6; the phone row takes that place
        // and the image row moves to 7.
        kinds.insert(image, ChannelInfoRowRequirePhone);
        return kinds;
    }
};

TEST_F(ChannelProfileTest, TheOpenersChooseTheModeByTheListAndTheRole) {
    signIn();
    listChannel("mine", Role::Owner);
    listChannel("ruled", Role::Admin);
    listChannel("watched", Role::Moderator);
    listChannel("joined", Role::Member);
    // asked is the mode passed in and mode the one the screen settles on; they differ when the
    // role allows editing.
    struct Case {
        const char* name;
        int asked;
        int mode;
        bool trending;
    };
    // Owners and admins get the edit mode 3 whether 1 or 2 was asked for, as "mine" shows with
    // both. Moderators and members stay in mode 1, and only the unlisted channel is previewed.
    const Case cases[] = {
        {"mine", 1, 3, false},  {"ruled", 1, 3, false}, {"mine", 2, 3, false},
        {"watched", 1, 1, false}, {"joined", 1, 1, false}, {"elsewhere", 2, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A separate object that shares only its name with the listed channel, so the identity
        // check below can tell the two apart.
        const auto passed = Channel::initWithName(c.name);
        const auto profile = ChannelProfileViewController::initWithChannel(passed, c.asked);
        EXPECT_EQ(profile->mode(), c.mode);
        EXPECT_EQ(profile->trendingChannel, c.trending);
        // A listed channel is the list's own object; another the one passed.
        EXPECT_EQ(profile->aChannel() == passed, c.trending);
    }
    // The invitation is for a channel this user owns, the hardest case: it must still open in mode
    // 1, not in edit mode, with a channel object of its own.
    const auto invited = ChannelProfileViewController::initWithChannelInvitation(
        ChannelInvitation::initWithChannel("mine", std::string("bob"), std::nullopt, std::string("ann"), 0), 1);
    EXPECT_EQ(invited->mode(), 1);
    EXPECT_TRUE(invited->isChannelInvite);
    EXPECT_NE(invited->aChannel(), Tovik::getContactList()->getChannel("mine"));

    const auto created = ChannelProfileViewController::initWithChannel(nullptr, 4);
    EXPECT_EQ(created->mode(), 4);
    // The screen makes its own channel when none is passed; the next line relies on it.
    ASSERT_TRUE(created->aChannel());
    // A missing name and an empty one are both accepted here.
    EXPECT_EQ(created->aChannel()->name().value_or(""), "");
}

TEST_F(ChannelProfileTest, EachModeAndRoleHasItsRowsButtonsAndMenu) {
    signIn();
    listChannel("mine", Role::Owner, true);
    listChannel("ruled", Role::Admin, false, true);
    listChannel("watched", Role::Moderator, false, true);
    listChannel("joined", Role::Member);
    // Not in the contact list, and protected, so its preview should end with the row for the
    // password needed to join.
    auto outside = Channel::initWithName("locked");
    outside->setPasswordProtected(true);
    outside->setOwner(std::string("bob"));
    using R = ChannelInfoRowKind;
    const std::string talk = text("title_talk");
    const std::string connect = text("menu_connect_channel");
    // mode is again the mode asked for: both edit cases pass 1 and reach edit mode by their role.
    // rows, staff, menu and right are compared in order, not as sets.
    struct Case {
        const char* name;
        std::shared_ptr<Channel> channel;
        int mode;
        std::vector<int> rows;
        std::vector<std::string> staff;
        std::vector<std::string> menu;
        std::vector<std::string> right;
    };
    // The neighbouring cases differ in few places. A moderator has a member's rows, but gains
    // staff buttons and loses the favorite. Only the owner has the web path, the password rows and
    // the delete button, while an admin sees the owner row instead. With a camera in slot 0, share
    // and top move on by one; flag stays in slot 6.
    const Case cases[] = {
        {"view", Channel::initWithName("joined"), 1,
         {R::ChannelInfoRowAllowImages, R::ChannelInfoRowAlerts, R::ChannelInfoRowType, R::ChannelInfoRowExplicit,
          R::ChannelInfoRowAllowVoting, R::ChannelInfoRowRequireEmail, R::ChannelInfoRowImageSupport,
          R::ChannelInfoRowOwner},
         {},
         {"share@0", "favorite@5", "flag@6", "top@1"},
         {talk, connect}},
        {"view-moderator", Channel::initWithName("watched"), 1,
         {R::ChannelInfoRowAllowImages, R::ChannelInfoRowAlerts, R::ChannelInfoRowType, R::ChannelInfoRowExplicit,
          R::ChannelInfoRowAllowVoting, R::ChannelInfoRowRequireEmail, R::ChannelInfoRowImageSupport,
          R::ChannelInfoRowOwner},
         {text("menu_blocked_users"), text("menu_muted_users"), text("menu_trusted_users")},
         {"share@0", "flag@6", "top@1"},
         {talk, connect}},
        {"preview", outside, 2,
         {R::ChannelInfoRowAlerts, R::ChannelInfoRowType, R::ChannelInfoRowExplicit, R::ChannelInfoRowAllowVoting,
          R::ChannelInfoRowRequireEmail, R::ChannelInfoRowImageSupport, R::ChannelInfoRowOwner,
          R::ChannelInfoRowJoinPassword},
         {},
         {"share@0", "favorite@5", "flag@6", "top@1"},
         {text("button_add")}},
        {"edit-admin", Channel::initWithName("ruled"), 1,
         {R::ChannelInfoRowAlerts, R::ChannelInfoRowType, R::ChannelInfoRowLocation, R::ChannelInfoRowWebsite,
          R::ChannelInfoRowExplicit, R::ChannelInfoRowAllowVoting, R::ChannelInfoRowRequireEmail,
          R::ChannelInfoRowImageSupport, R::ChannelInfoRowPromote, R::ChannelInfoRowCategories,
          R::ChannelInfoRowLanguages, R::ChannelInfoRowVoice, R::ChannelInfoRowAdminInterrupt,
          R::ChannelInfoRowUserInterrupt, R::ChannelInfoRowOwner},
         {text("menu_blocked_users"), text("menu_muted_users"), text("menu_trusted_users"), text("menu_moderators")},
         {"camera@0", "share@1", "flag@6", "top@2"},
         {talk, connect}},
        {"edit-owner", Channel::initWithName("mine"), 1,
         {R::ChannelInfoRowAlerts, R::ChannelInfoRowType, R::ChannelInfoRowLocation, R::ChannelInfoRowWebsite,
          R::ChannelInfoRowWebPath, R::ChannelInfoRowExplicit, R::ChannelInfoRowAllowVoting,
          R::ChannelInfoRowRequireEmail, R::ChannelInfoRowImageSupport, R::ChannelInfoRowPromote,
          R::ChannelInfoRowCategories, R::ChannelInfoRowLanguages, R::ChannelInfoRowVoice,
          R::ChannelInfoRowAdminInterrupt, R::ChannelInfoRowUserInterrupt, R::ChannelInfoRowPasswordSwitch,
          R::ChannelInfoRowPasswordEntry},
         {text("menu_blocked_users"), text("menu_muted_users"), text("menu_admins"), text("menu_moderators"),
          text("button_delete")},
         {"camera@0", "share@1", "flag@6", "top@2"},
         {talk, connect}},
        {"create", nullptr, 4,
         {R::ChannelInfoRowAlerts, R::ChannelInfoRowType, R::ChannelInfoRowLocation, R::ChannelInfoRowWebsite,
          R::ChannelInfoRowExplicit, R::ChannelInfoRowAllowVoting, R::ChannelInfoRowRequireEmail,
          R::ChannelInfoRowImageSupport, R::ChannelInfoRowPromote, R::ChannelInfoRowCategories,
          R::ChannelInfoRowLanguages, R::ChannelInfoRowVoice, R::ChannelInfoRowAdminInterrupt,
          R::ChannelInfoRowUserInterrupt, R::ChannelInfoRowPasswordSwitch},
         {},
         {"camera@0"},
         {text("button_save")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new controller for each case; a null channel is right only with mode 4.
        show(ChannelProfileViewController::initWithChannel(c.channel, c.mode));
        EXPECT_EQ(rowKinds(), withPhone(c.rows));
        EXPECT_EQ(staffTitles(), c.staff);
        EXPECT_EQ(menuShown(), c.menu);
        // An edit screen just opened still offers talk and connect. Save takes their place after a
        // change, as the selection test further down checks.
        EXPECT_EQ(rightItems(), c.right);
        ui.saveScreen(std::string("ChannelProfile-") + c.name);
    }
}

TEST_F(ChannelProfileTest, SigningOutTakesTheStaffButtonsAway) {
    signIn();
    listChannel("mine", Role::Owner);
    show(ChannelProfileViewController::initWithChannel(Channel::initWithName("mine"), 1));
    // Without buttons to begin with, their absence at the end would show nothing.
    ASSERT_FALSE(staffTitles().empty());
    // The client's state is changed before the event is delivered, so the screen finds the client
    // signed out when it handles it.
    Tovik::getClient()->setSignedIn(false);
    screen->onEvent(Event::initWithType(EVENT_SIGN_OUT_COMPLETED));
    EXPECT_TRUE(staffTitles().empty());
    const auto info = screen->tablePublicChannelInfo->frame();
    // With the staff buttons gone the page ends 50 points below the info table: a table at 600
    // with a height of 400 gives 1050. Any other height would mean that space for the buttons was
    // kept or the page cut short.
    EXPECT_EQ(screen->scrollEx->contentSize.height, info.y() + info.height() + 50);
}

TEST_F(ChannelProfileTest, FieldsKeepTheirLimitsInUtf16Units) {
    signIn();
    listChannel("mine", Role::Owner);
    show(ChannelProfileViewController::initWithChannel(Channel::initWithName("mine"), 1));
    // Asks the screen about a field that was never on it: the tag alone selects the limit. The
    // range has length 0 and starts at the end of the text, so the typed text is added and
    // replaces nothing.
    const auto accepts = [&](int tag, const std::string& current, const std::string& typed) {
        kit::ui::TextField field;
        field.tag = tag;
        field.text = current;
        // The position is counted in UTF-16 units, the same units as the limits, and not in the
        // bytes of the std::string.
        return screen->shouldChangeCharacters(field, {text::utf16Length(current), 0}, typed);
    };
    struct Case {
        const char* what;
        int tag;
        std::string current;
        std::string typed;
        bool accepted;
    };
    // Each limit is tried on both sides: 39 + 1 = 40 fits the location and 40 + 1 does not. A
    // paste of 11 onto 30 makes 41 and is refused as a whole, not shortened. The emoji takes two
    // UTF-16 units, so 79 + 2 = 81 is over the website's 80, although it is a single character to
    // the user.
    const Case cases[] = {
        {"location 40th", ChannelProfileViewController::kTagLocation, std::string(39, 'a'), "b", true},
        {"location 41st", ChannelProfileViewController::kTagLocation, std::string(40, 'a'), "b", false},
        {"location paste over", ChannelProfileViewController::kTagLocation, std::string(30, 'a'), std::string(11, 'b'),
         false},
        {"website 80th", ChannelProfileViewController::kTagWebsite, std::string(79, 'a'), "b", true},
        {"website 81st", ChannelProfileViewController::kTagWebsite, std::string(80, 'a'), "b", false},
        {"website emoji counts two", ChannelProfileViewController::kTagWebsite, std::string(79, 'a'),
         "\xF0\x9F\x98\x80", false},
        {"name unlimited", ChannelProfileViewController::kTagName, std::string(500, 'a'), "b", true},
    };
    for (const auto& c : cases) EXPECT_EQ(accepts(c.tag, c.current, c.typed), c.accepted) << c.what;

    // The description is a text view with its own handler, and its limit is 1000.
    auto& about = *screen->textChannelDescription;
    about.text = std::string(999, 'a');
    EXPECT_TRUE(screen->shouldChangeTextInRange(about, {999, 0}, "b"));
    about.text = std::string(1000, 'a');
    EXPECT_FALSE(screen->shouldChangeTextInRange(about, {1000, 0}, "b"));
    // A text already over the limit must still be able to shrink. Deleting one of 1200 leaves
    // 1199, which is too long, so the length of the result cannot be the only test.
    about.text = std::string(1200, 'a');
    EXPECT_TRUE(screen->shouldChangeTextInRange(about, {1199, 1}, "")) << "deleting is always allowed";
}

TEST_F(ChannelProfileTest, SelectionsStoreTheirAnswersAndBackKeepsTheStartingChoice) {
    signIn();
    listChannel("mine", Role::Owner);
    show(ChannelProfileViewController::initWithChannel(Channel::initWithName("mine"), 1));
    tapRow(ChannelInfoRowType);
    auto chooser = top<SelectionViewController>();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->title, text("channel_type_title"));
    // The chooser opens on the current choice, here the first.
    EXPECT_EQ(chooser->selection, 0);
    screen->selectionViewController(*chooser, 2);
    ui.pump();
    // One answer sets two things: the index shown in the row and the channel's protected flag.
    EXPECT_EQ(screen->typeSelection, 2);
    EXPECT_TRUE(screen->eProtected);
    EXPECT_EQ(top<ChannelProfileViewController>(), screen);
    // The change replaces talk and connect by save.
    EXPECT_EQ(rightItems(), std::vector<std::string>{text("button_save")});

    tapRow(ChannelInfoRowUserInterrupt);
    chooser = top<SelectionViewController>();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->selection, 6);
    // Leaves the chooser without picking a row; the index it started with and the stored time must
    // both survive.
    chooser->onBackPressed();
    ui.pump();
    EXPECT_EQ(screen->userInteruptSelection, 6);
    // The row works with an index and the profile with a time: index 6 goes with 60, and below
    // index 4 is stored as 40.
    EXPECT_EQ(screen->eProfile->userInterruptTime(), 60);

    tapRow(ChannelInfoRowAdminInterrupt);
    chooser = top<SelectionViewController>();
    ASSERT_TRUE(chooser);
    screen->selectionViewController(*chooser, 4);
    EXPECT_EQ(screen->eProfile->adminInterruptTime(), 40);

    tapRow(ChannelInfoRowImageSupport);
    chooser = top<SelectionViewController>();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->title, text("label_channel_image_support"));
    screen->selectionViewController(*chooser, 2);
    // Here too an index turns into a stored value, 2 into "premod", the reverse of the mapping
    // checked in the options test.
    EXPECT_EQ(screen->eProfile->imageMessageType(), "premod");
    ui.saveScreen("ChannelProfile-edited");
}

TEST_F(ChannelProfileTest, AlertLevelsAreSentOnlyWhenTheyChange) {
    signIn();
    listChannel("joined", Role::Member);
    // Set on the network before the profile is shown, because the screen asks for the level as it
    // opens.
    ui.network()->alerts().setLevel("ann", "joined", 2);
    show(ChannelProfileViewController::initWithChannel(Channel::initWithName("joined"), 1));
    // The level the network keeps comes first, before any choice is made.
    ASSERT_TRUE(test::eventually([&] {
        ui.pump();
        return screen->channelAlertSelectionOriginal == 2;
    }));
    // original is the level the screen holds as the network's after the choice, which is also what
    // a new choice is compared with.
    struct Case {
        int index;
        int original;
    };
    // The same level again, another level, one out of range (logged, not sent).
    const Case cases[] = {{2, 2}, {3, 3}, {7, 3}};
    // The cases build on one another: the second raises the level from 2 to 3, and the third
    // expects that 3 to be still there after 7 was refused. They cannot be reordered.
    for (const auto& c : cases) {
        tapRow(ChannelInfoRowAlerts);
        auto chooser = top<SelectionViewController>();
        ASSERT_TRUE(chooser);
        EXPECT_EQ(chooser->title, text("channel_alerts"));
        // The alert chooser has a second line of text under its options, so the detail array has
        // to be present.
        ASSERT_TRUE(chooser->arrayDetailText);
        screen->selectionViewController(*chooser, c.index);
        // The profile asks the network for the level again as it shows once more.
        EXPECT_TRUE(test::eventually([&] {
            ui.pump();
            return screen->channelAlertSelectionOriginal == c.original && top<ChannelProfileViewController>() == screen;
        })) << c.index << ": " << screen->channelAlertSelectionOriginal;
    }
}

TEST_F(ChannelProfileTest, PreviewRowsOpenNothingButTheAlerts) {
    signIn();
    show(ChannelProfileViewController::initWithChannel(Channel::initWithName("elsewhere"), 2));
    // These rows open choosers in edit mode; in a preview a tap on them must leave the profile on
    // top.
    for (int kind : {ChannelInfoRowType, ChannelInfoRowExplicit, ChannelInfoRowImageSupport}) {
        tapRow(kind);
        EXPECT_EQ(top<ChannelProfileViewController>(), screen) << kind;
    }
    tapRow(ChannelInfoRowAlerts);
    EXPECT_TRUE(top<SelectionViewController>());
}

// The alerts row and the web path row show their values, which a voice strip once took
// the place of; a level chosen by taps shows in the row at once.
TEST_F(ChannelProfileTest, TheAlertsAndWebPathRowsShowTheirValues) {
    signIn();
    // The path is put on the listed channel's own profile before the screen opens, and show()
    // below is given that same object.
    auto mine = listChannel("mine", Role::Owner);
    std::dynamic_pointer_cast<ChannelProfile>(mine->profile())->setPath("weekly");
    listChannel("joined", Role::Member);
    struct Case {
        const char* channel;
        int mode;
        bool hasWebPath;
    };
    const Case cases[] = {{"mine", 3, true}, {"joined", 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        show(ChannelProfileViewController::initWithChannel(Tovik::getContactList()->getChannel(c.channel), c.mode));
        // A fatal failure inside show() ends only that helper, so the test has to leave by itself
        // before it touches a screen that may not be there.
        if (HasFatalFailure()) return;
        // Looks for the text of the current level anywhere on the screen, and keeps the view found
        // so that it can be tapped below.
        const auto level = ui.findByText(screen->arrayChannelAlerts.at(size_t(screen->channelAlertSelection)));
        EXPECT_TRUE(level) << ui.tree();
        if (c.hasWebPath) {
            // The row shows the whole public address, the prefix followed by the path, not the
            // path alone.
            EXPECT_TRUE(ui.findByText(ChannelProfileEditPathViewController::publicWebPrefix() + "weekly")) << ui.tree();
        }
        ui.saveScreen(std::string("ChannelProfile-values-") + c.channel);
        // The missing text has already been reported above; without a view to tap, the rest of
        // this case is skipped and the next one still runs.
        if (!level) continue;
        // Any level but the current one will do: index 1 when the current is 0, otherwise 0.
        // Choosing the same one would leave the row unchanged and prove nothing.
        const std::string other = screen->arrayChannelAlerts.at(screen->channelAlertSelection == 0 ? 1 : 0);
        ASSERT_TRUE(ui.tap(level));
        ASSERT_TRUE(top<SelectionViewController>()) << ui.tree();
        ASSERT_TRUE(ui.tapText(other)) << ui.tree();
        ASSERT_TRUE(test::eventually([&] {
            ui.advance(0.1);
            // Both are needed: the text alone would also be found in the chooser while that is
            // still open.
            return top<ChannelProfileViewController>() == screen && ui.findByText(other);
        })) << ui.tree();
    }
}

TEST_F(ChannelProfileTest, TheMenuBarHidesAfterFiveSecondsAndATapBringsItBack) {
    signIn();
    listChannel("joined", Role::Member);
    show(ChannelProfileViewController::initWithChannel(Channel::initWithName("joined"), 1));
    ASSERT_TRUE(screen->viewMenuHideTimer);
    // Counted from here: opening let the clock run on a little.
    screen->stopViewMenuTimer();
    screen->startViewMenuTimer();
    // Just short of the five seconds, so the bar must still be there.
    ui.advance(4.9);
    EXPECT_FALSE(screen->viewMenu->hidden);
    // The timer, then the 0.3 s slide out.
    ui.advance(0.2);
    // By now 5.1 seconds have gone and the timer has fired; another 0.4 covers the whole slide
    // before the bar counts as hidden.
    ui.advance(0.4);
    EXPECT_TRUE(screen->viewMenu->hidden);
    screen->onButtonProfilePicture();
    ui.advance(0.2);
    EXPECT_FALSE(screen->viewMenu->hidden);
    // The bar is back at its resting frame, not stopped halfway through the slide.
    EXPECT_EQ(screen->viewMenu->frame(), screen->fmViewMenu);
    // The tap has also started a new count, so the bar goes away again after another five seconds.
    ui.advance(5);
    ui.advance(0.4);
    EXPECT_TRUE(screen->viewMenu->hidden);
}

TEST_F(ChannelProfileTest, TheMenuBarStaysUnderTheScreenReader) {
    signIn();
    listChannel("joined", Role::Member);
    // Switched on before the screen opens, so that it is already in force when the hide timer
    // would be started.
    kit::ScreenReader::setRunning(true);
    show(ChannelProfileViewController::initWithChannel(Channel::initWithName("joined"), 1));
    // One second more than the time after which the bar is hidden in the test above.
    ui.advance(6);
    EXPECT_FALSE(screen->viewMenu->hidden);
    // The setting belongs to the process and not to this screen, so it has to be put back or later
    // tests would run with the reader on.
    kit::ScreenReader::setRunning(false);
}

// A plain TEST without the fixture: the mappings are static and need neither a sign-in nor a
// screen.
TEST(ChannelProfileOptionsTest, IndexesMapToTheStoredValues) {
    using O = ChannelProfileOptions;
    // 15 is a listed time, found at index 2, so the second argument is not used.
    EXPECT_EQ(O::interruptTimeToIndex(15, 6), 2);
    EXPECT_EQ(O::interruptTimeToIndex(0, 6), 0);
    // 601 is not in the table, so the second argument, 6, comes back as the default.
    EXPECT_EQ(O::interruptTimeToIndex(601, 6), 6);
    // The other direction has a default too: 16 and -1 lie outside the table and give the value
    // passed, 20 and 60. Index 15 is inside and gives 600 rather than the 0 passed.
    EXPECT_EQ(O::indexToInterruptTime(16, 20), 20);
    EXPECT_EQ(O::indexToInterruptTime(-1, 60), 60);
    EXPECT_EQ(O::indexToInterruptTime(15, 0), 600);
    // Stored texts are read without regard to case, and an empty one counts as index 0.
    EXPECT_EQ(O::imageSelectionFromText("PREMOD"), 2);
    EXPECT_EQ(O::imageSelectionFromText(""), 0);
    EXPECT_EQ(O::imageSelectionToText(4), "");
    EXPECT_EQ(O::phoneVerificationSelectionFromText("Speak"), 1);
    // An index out of range gives "never" here, while the image texts above fall back to an empty
    // string.
    EXPECT_EQ(O::phoneVerificationSelectionToText(7), "never");
    EXPECT_EQ(O::languageCodes().size(), 31u);
    // The times and their text keys are matched by index, so a time added to one list needs its
    // key at the same place in the other.
    EXPECT_EQ(O::interruptTimes().size(), O::interruptTimeKeys().size());
}

TEST_F(ChannelProfileTest, TheClientLanguageJoinsAShortLanguageChoice) {
    signIn();
    listChannel("mine", Role::Owner);
    show(ChannelProfileViewController::initWithChannel(Channel::initWithName("mine"), 1));
    const std::string language = Tovik::getClient()->language();
    const auto& codes = ChannelProfileOptions::languageCodes();
    // Sets every language's flag, clearing the ones not chosen, so that one call leaves nothing
    // behind for the next. It then has the screen store the choice and returns what the profile
    // holds.
    const auto choose = [&](const std::vector<std::string>& chosen) {
        // arraySelectedLanguages runs parallel to the codes: the entry at an index is the language
        // of the code at that index.
        for (size_t index = 0; index < codes.size(); ++index)
            screen->arraySelectedLanguages[index]->selected =
                std::find(chosen.begin(), chosen.end(), codes[index]) != chosen.end();
        screen->getLanguageSelection();
        return screen->eProfile->languages().value_or(std::vector<std::string>());
    };
    // Must differ from the client's own language, or the expected pair would name the same one
    // twice.
    const std::string other = language == "de" ? "fr" : "de";
    // The client's language is added after the one chosen, and with nothing chosen it stands
    // alone.
    EXPECT_EQ(choose({other}), (std::vector<std::string>{other, language}));
    EXPECT_EQ(choose({}), std::vector<std::string>{language});
    const std::vector<std::string> three = {"ru", "fr", "it"};
    // Three languages are stored as they are, with nothing added. Both lists are sorted before
    // comparing, since the order in which they are stored does not matter here.
    auto kept = choose(three);
    std::sort(kept.begin(), kept.end());
    auto sorted = three;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(kept, sorted);
}

TEST_F(ChannelProfileTest, OnlyADescriptionTallerThanTheViewGetsTheExpandControl) {
    signIn();
    listChannel("joined", Role::Member);
    show(ChannelProfileViewController::initWithChannel(Channel::initWithName("joined"), 1));
    std::string tall;
    for (int line = 0; line < 12; ++line) tall += "A line of the channel's long description\n";
    struct Case {
        const char* what;
        std::string text;
        bool expandable;
    };
    const Case cases[] = {{"one line", "Short and sweet", false}, {"twelve lines", tall, true}};
    for (const auto& c : cases) {
        // The text is set on the channel as well as on the screen, so the two agree whichever of
        // them the layout reads.
        screen->aChannel()->setChannelDescription(c.text);
        screen->setChannelDescription(c.text);
        EXPECT_EQ(!screen->buttonExpand->hidden, c.expandable) << c.what;
        // In view mode line breaks show as spaces.
        EXPECT_EQ(screen->textChannelDescription->text.find('\n'), std::string::npos) << c.what;
    }
    // Relies on the tall text being the last case: the screen still shows its twelve lines in the
    // collapsed height.
    const double collapsed = screen->textChannelDescription->frame().height();
    screen->expandAbout();
    EXPECT_GT(screen->textChannelDescription->frame().height(), collapsed);
    // The control stays visible after expanding, although the text is now taller than before.
    EXPECT_FALSE(screen->buttonExpand->hidden);
    ui.saveScreen("ChannelProfile-expanded");
}

}  // namespace
}  // namespace tovik
