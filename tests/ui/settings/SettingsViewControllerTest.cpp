/*
 * Drives the settings list through a UI harness and checks the rows per edition, their heights,
 * the screen each row opens, the passcode step before the restrictions, and what the Done button
 * applies. Fixture makes the list the root of a navigation stack presented over a plain base
 * controller; the tests tap by localized text and then pump or advance the harness before they
 * look at the result. Lock, passcode and picture settings are written after the harness is built
 * and before the Fixture, so the list comes up with them in place. Tests that compare
 * ScreenCreations clear it once the Fixture is up, which leaves just the screens created by their
 * taps.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "config/TovikConfig.h"
#include "foundation/SystemHelper.h"
#include "harness/UiHarness.h"
#include "hub/Command.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/audio/AudioSession.h"
#include "kit/ui/NavigationItem.h"
#include "support/Eventually.h"
#include "support/LanguageResources.h"
#include "support/SignedInHub.h"
#include "ui/common/CommonNibs.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/common/ScreenCreations.h"
#include "ui/settings/PasscodeViewController.h"
#include "ui/settings/SettingsViewController.h"

namespace tovik {
namespace {

// Counts instead of setting a flag, so that a test can tell one close from two.
class Opener : public SettingsViewDelegate {
public:
    int closes = 0;
    void settingsViewController(SettingsViewController&) override { ++closes; }
};

// The options as the side menu shows them: the root of a stack presented over a screen.
struct Fixture {
    // The harness is held by reference, so it must be declared before the fixture and outlive it.
    // The base is set as root and pumped first because the stack is presented from it, and the
    // delegate is in place before the list is shown.
    explicit Fixture(test::UiHarness& ui) : ui(ui) {
        registerCommonNibs();
        ui.setRootViewController(base);
        ui.pump();
        options->delegate = opener;
        navigation = SafeNavigationController::initWithRootViewController(options);
        base->presentViewController(navigation, false);
        ui.pump();
    }
    // Keeps the order of the rows, so a comparison with a list of titles also checks their
    // sequence.
    std::vector<std::string> titles() const {
        std::vector<std::string> names;
        for (const auto& row : options->rows()) names.push_back(row.name);
        return names;
    }
    // Finds the row by its visible text and not by an index, since the indexes differ between the
    // editions: without the restrictions row, the rows after it move up by one.
    bool tapRow(const char* key) { return ui.tapText(SystemHelper::localize(key)); }
    std::shared_ptr<kit::ui::ViewController> top() const { return navigation->topViewController(); }
    // The passcode screen sits in a navigation stack of its own, presented over this one, so top()
    // does not show it. The result is null both when nothing is presented and when something else
    // is, because a failed or null cast ends in null either way.
    std::shared_ptr<PasscodeViewController> passcodeEntry() const {
        auto stack = std::dynamic_pointer_cast<kit::ui::NavigationController>(navigation->presentedViewController());
        return stack ? std::dynamic_pointer_cast<PasscodeViewController>(stack->topViewController()) : nullptr;
    }

    test::UiHarness& ui;
    std::shared_ptr<kit::ui::ViewController> base = std::make_shared<kit::ui::ViewController>();
    std::shared_ptr<SettingsViewController> options = std::make_shared<SettingsViewController>();
    std::shared_ptr<Opener> opener = std::make_shared<Opener>();
    // Filled in the constructor body, as it wraps options; the members above are already built by
    // then.
    std::shared_ptr<SafeNavigationController> navigation;
};

// The keys are resolved at the moment of the call, in the order given, so the language must be
// settled before a list is built.
std::vector<std::string> localized(std::initializer_list<const char*> keys) {
    std::vector<std::string> texts;
    for (const char* key : keys) texts.push_back(SystemHelper::localize(key));
    return texts;
}

TEST(SettingsViewControllerTest, RowsByEditionWithTheLockState) {
    struct Case {
        const char* name;
        bool enterprise;
        bool locked;
        // An empty list skips the comparison of titles, as the locked case does; that case is
        // there for the lock text.
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"consumer", false, false,
         localized({"advanced_audio_title", "audio_alerts_title", "title_history", "title_ptt_button",
                    "label_restrictions", "label_themes", "label_support", "title_profile"})},
        {"consumer locked", false, true, {}},
        {"enterprise", true, false,
         localized({"advanced_audio_title", "audio_alerts_title", "title_history", "title_ptt_button",
                    "label_themes", "label_support", "title_profile"})},
    };
    for (const Case& c : cases) {
        // Each case gets a new harness, because the edition is part of its setup.
        test::UiHarness::Setup setup;
        setup.enterprise = c.enterprise;
        test::UiHarness ui(setup);
        TovikConfig::get()->setLockRestrictions(c.locked);
        Fixture f(ui);
        EXPECT_EQ(ui.visibleScreen(), SettingsViewController::kVisibleScreenCode) << c.name;
        EXPECT_EQ(f.options->navigationItem()->title, SystemHelper::localize("nav_options"));
        if (!c.rows.empty()) {
            EXPECT_EQ(f.titles(), c.rows) << c.name;
        }
        // Looks for the text that fits the case and expects it in both consumer cases. The
        // enterprise case has no restrictions row to carry it, so there the search for the
        // unlocked text must come back null.
        const std::string lock = SystemHelper::localize(c.locked ? "text_locked" : "text_unlocked");
        const bool lockShown = ui.findByText(lock) != nullptr;
        EXPECT_EQ(lockShown, !c.enterprise) << c.name;
        ui.saveScreen(std::string("settings_options_") + (c.enterprise ? "enterprise" : c.locked ? "locked" : "open"));
    }
}

TEST(SettingsViewControllerTest, LongTitlesWrapIntoTallerRows) {
    // Read once, before the harness's screens localize anything.
    test::LanguageResources languages;
    languages.addTable("en", "tovik",
                       "msgid \"advanced_audio_title\"\n"
                       "msgstr \"Audio, the microphone and the speaker of the device\"\n"
                       "msgid \"label_restrictions\"\nmsgstr \"Restrictions of this device\"\n"
                       "msgid \"label_support\"\nmsgstr \"Support\"\n");
    // Set before the harness exists, together with the table above, so that the first lookup
    // already finds the long titles.
    setenv("LANG", "en_US.UTF-8", 1);
    test::UiHarness ui;
    // Stops here if the table was not picked up, since the heights below would then be measured on
    // other titles.
    ASSERT_EQ(SystemHelper::localize("label_restrictions"), "Restrictions of this device");
    Fixture f(ui);
    const auto rows = f.options->rows();
    // A missing row and a row without a height of its own both give 0, which matches none of the
    // expected heights and so fails the check.
    auto heightOf = [&](const char* key) {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].name == SystemHelper::localize(key))
                return f.options->heightForRowAtIndexPath(*f.options->tableSettings(), {0, int64_t(i)}).value_or(0);
        return 0.0;
    };
    // The one-line height is the yardstick: a second line adds 18 points, 51 + 18 = 69.
    EXPECT_EQ(heightOf("label_support"), 51);
    EXPECT_EQ(heightOf("advanced_audio_title"), 69) << "two lines at 300 points";
    // This title is shorter than the audio one, yet it wraps too, because the lock state shares
    // its row.
    EXPECT_EQ(heightOf("label_restrictions"), 69) << "the lock state leaves the title 180 points";
}

TEST(SettingsViewControllerTest, RowsOpenTheirScreens) {
    struct Case {
        const char* key;
        const char* created;
    };
    for (const Case& c : {Case{"label_themes", "ThemeSelectionViewController init"},
                          Case{"title_history", "SettingsHistoryViewController init"},
                          Case{"label_support", "AboutViewController init"},
                          Case{"label_restrictions", "RestrictionsViewController init"},
                          Case{"title_profile", "SettingsProfileViewController init"}}) {
        test::UiHarness ui;
        Fixture f(ui);
        // Drops whatever was recorded while the fixture came up.
        ScreenCreations::clear();
        ASSERT_TRUE(f.tapRow(c.key)) << c.key;
        ui.pump();
        // Compares the whole list, so a tap that created its screen twice would fail as well.
        EXPECT_EQ(ScreenCreations::lines(), std::vector<std::string>{c.created}) << c.key;
        EXPECT_NE(f.top(), f.options) << c.key;
    }
    test::UiHarness ui;
    Fixture f(ui);
    // The button row is checked by the title of the screen on top, not by a creation line.
    ASSERT_TRUE(f.tapRow("title_ptt_button"));
    ui.advance(1);
    EXPECT_EQ(f.top()->title, SystemHelper::localize("title_ptt_button"));
}

TEST(SettingsViewControllerTest, LockedRestrictionsAskForThePasscode) {
    test::UiHarness ui;
    auto* config = TovikConfig::get();
    // The lock and the passcode are both needed for the prompt: with the lock but no passcode, the
    // row opens the restrictions directly, as the next test shows.
    config->setLockRestrictions(true);
    config->saveRestrictionPasscode("2468");
    Fixture f(ui);
    ScreenCreations::clear();
    ASSERT_TRUE(f.tapRow("label_restrictions"));
    ui.advance(1);
    auto entry = f.passcodeEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->title, SystemHelper::localize("label_enter_passcode"));
    ui.saveScreen("settings_passcode");

    // A wrong entry shakes and clears after 0.4 s; the user tries again.
    ASSERT_TRUE(ui.type("1357"));
    ui.pump();
    EXPECT_EQ(entry->textPins[0]->text, "*");
    // The two steps bracket the delay: at 0.39 s the pins are still masked, at 0.39 + 0.02 = 0.41
    // s they are empty.
    ui.advance(0.39);
    EXPECT_EQ(entry->textPins[0]->text, "*") << "still shaking";
    ui.advance(0.02);
    EXPECT_EQ(entry->textPins[0]->text, "");
    // The same controller must still be up, not a new one that was presented after the wrong
    // entry.
    EXPECT_EQ(f.passcodeEntry(), entry);
    EXPECT_TRUE(ScreenCreations::lines().empty());

    ASSERT_TRUE(ui.type("2468"));
    ui.advance(1);
    EXPECT_EQ(f.passcodeEntry(), nullptr);
    // One creation in total, which shows that the wrong entry opened nothing even later on.
    EXPECT_EQ(ScreenCreations::lines(), std::vector<std::string>{"RestrictionsViewController init"});
    EXPECT_EQ(f.top()->title, SystemHelper::localize("label_restrictions"));
}

TEST(SettingsViewControllerTest, LockedWithoutAPasscodeOrCancelledOpensNothingToType) {
    {
        // Locked, the passcode cleared.
        test::UiHarness ui;
        TovikConfig::get()->setLockRestrictions(true);
        TovikConfig::get()->clearRestrictionPasscode();
        Fixture f(ui);
        ScreenCreations::clear();
        ASSERT_TRUE(f.tapRow("label_restrictions"));
        ui.advance(1);
        EXPECT_EQ(f.passcodeEntry(), nullptr);
        EXPECT_EQ(ScreenCreations::lines(), std::vector<std::string>{"RestrictionsViewController init"});
    }
    // The first harness and its fixture ended with the block above, so the two never exist
    // together.
    test::UiHarness ui;
    TovikConfig::get()->setLockRestrictions(true);
    TovikConfig::get()->saveRestrictionPasscode("2468");
    Fixture f(ui);
    ScreenCreations::clear();
    ASSERT_TRUE(f.tapRow("label_restrictions"));
    ui.advance(1);
    auto entry = f.passcodeEntry();
    ASSERT_NE(entry, nullptr);
    // Cancel belongs to the bar of the passcode screen's own stack, so the stack is taken from the
    // entry and not from the fixture.
    ASSERT_TRUE(ui.tapBarButton(std::dynamic_pointer_cast<kit::ui::NavigationController>(entry->navigationController()),
                                SystemHelper::localize("button_cancel")));
    ui.advance(1);
    EXPECT_EQ(f.passcodeEntry(), nullptr);
    EXPECT_TRUE(ScreenCreations::lines().empty());
    EXPECT_EQ(f.top(), f.options);
}

// Done: the audio category in the consumer edition, a status only when the picture
// permission ends up changed, then the opener.
TEST(SettingsViewControllerTest, DoneAppliesWhatChangedAndTellsTheOpener) {
    struct Case {
        const char* name;
        bool enterprise;
        // Applied in order after the screen is up. The pair {false, true} ends where it began and
        // must therefore send no status.
        std::vector<bool> pictures;  // the permission set while the screen is open
        int statusUpdates;
    };
    const Case cases[] = {
        {"unchanged", false, {}, 0},
        {"off and on again", false, {false, true}, 0},
        {"off", false, {false}, 1},
        {"enterprise off", true, {false}, 1},
    };
    for (const Case& c : cases) {
        test::UiHarness::Setup setup;
        setup.enterprise = c.enterprise;
        test::UiHarness ui(setup);
        // The handler holds a share of the counter, so the count stays valid for as long as the
        // handler is registered. It is atomic so that it may be raised on another thread than the
        // one reading it.
        auto updates = std::make_shared<std::atomic<int>>(0);
        const auto& hub = Tovik::getClient();
        hub->commandDispatchTable().add(InternalCommandId::UPDATE_STATUS,
                                        [updates](TovikClient&, const CommandValue&) { ++*updates; });
        ASSERT_TRUE(test::markSignedIn(*hub));
        auto* config = TovikConfig::get();
        // The starting value has to be in place before the Fixture, as the changes of a case are
        // measured against it.
        config->setAllowImageMessage(true);
        // A known category to start from; any other value after Done shows that the screen has set
        // one.
        kit::audio::AudioSession::shared().setCategory(kit::audio::AudioSession::kCategorySoloAmbient, 0);
        Fixture f(ui);
        for (bool allowed : c.pictures) config->setAllowImageMessage(allowed);
        ASSERT_TRUE(ui.tapBarButton(f.navigation, SystemHelper::localize("button_done"))) << c.name;
        ui.pump();
        EXPECT_EQ(f.opener->closes, 1) << c.name;
        EXPECT_TRUE(test::eventually([&] { return *updates >= c.statusUpdates; })) << c.name;
        // The wait above ends as soon as the count is reached, at once when 0 is expected. The
        // extra half second gives a surplus update time to arrive before the exact comparison.
        ui.advance(0.5);
        EXPECT_EQ(*updates, c.statusUpdates) << c.name;
        const std::string category = kit::audio::AudioSession::shared().category();
        EXPECT_EQ(category != kit::audio::AudioSession::kCategorySoloAmbient, !c.enterprise) << c.name << category;
    }
}

}  // namespace
}  // namespace tovik
