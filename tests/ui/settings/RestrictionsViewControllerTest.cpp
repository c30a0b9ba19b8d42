/*
 * Checks the restrictions screen against TovikConfig: the values its rows show, the switches that
 * depend on one another, the choice of recommended channels and the passcode lock. Section 0 holds
 * the lock button and section 1 the settings. Fixture looks a cell up again on every call, so a
 * value read after a tap is the one the table shows by then. The lock tests run through
 * lockChange(), which opens the passcode entry and types into it, and then compare the config, the
 * button's title and the presented screen.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/TovikConfig.h"
#include "foundation/PersistentStorageImpl.h"
#include "foundation/SystemHelper.h"
#include "ui/settings/RestrictionsViewController.h"
#include "ui/settings/SettingsScreenFixture.h"

namespace tovik {
namespace {

struct Fixture : test::SettingsScreenFixture<RestrictionsViewController> {
    explicit Fixture(test::UiHarness& ui) : SettingsScreenFixture(ui) {}
    // The tag doubles as the row index in section 1, so the RestrictionRow values must keep the
    // order of the rows.
    std::shared_ptr<SettingsTableViewCell> row(int tag) { return cell(*screen->tableRestrictions(), 1, tag); }
    bool switchOn(int tag) { return row(tag)->switchEnable->isOn(); }
    void flip(int tag) { ASSERT_TRUE(ui.tap(row(tag)->switchEnable)) << tag; }
    std::string lockTitle() { return cell(*screen->tableRestrictions(), 0, 0)->labelButtonStyle->text; }
    // Taps the lock button and types the entries one after the other.
    std::shared_ptr<PasscodeViewController> lockChange(const std::vector<std::string>& entries) {
        EXPECT_TRUE(ui.tap(cell(*screen->tableRestrictions(), 0, 0)->labelButtonStyle));
        // The entry screen needs time to come up before it can be fetched and typed into.
        ui.advance(1);
        // Fetched before typing, because an accepted entry dismisses the screen; the shared
        // pointer keeps it readable for the caller.
        auto entry = screen->passcodeScreen();
        for (const auto& digits : entries) {
            EXPECT_TRUE(ui.type(digits)) << digits;
            // Each entry is given a second to be judged before the next digits arrive, so that two
            // entries don't run together.
            ui.advance(1);
        }
        return entry;
    }
};

TEST(RestrictionsViewControllerTest, RowsShowTheConfiguration) {
    test::UiHarness ui;
    auto* config = TovikConfig::get();
    // Set before the screen is built, so the picture row starts from the server's refusal.
    config->setServerSettings({{"allowImageMessage", false}});
    Fixture f(ui);
    EXPECT_EQ(ui.visibleScreen(), RestrictionsViewController::kVisibleScreenCode);
    EXPECT_EQ(f.screen->title, SystemHelper::localize("label_restrictions"));
    auto& table = *f.screen->tableRestrictions();
    ASSERT_EQ(table.numberOfSections(), 2);
    EXPECT_EQ(table.numberOfRowsInSection(1), 8);
    EXPECT_EQ(f.lockTitle(), SystemHelper::localize("label_enable_lock"));
    // The server's picture permission is shown and cannot be changed here.
    auto image = f.row(RestrictionRowImageMessaging);
    EXPECT_FALSE(image->switchEnable->isOn());
    EXPECT_FALSE(image->switchEnable->enabled);
    // A row the server says nothing about stays editable, which shows that the picture row alone
    // was locked by the setting above.
    EXPECT_TRUE(f.row(RestrictionRowAccounts)->switchEnable->enabled);
    ui.saveScreen("settings_restrictions");

    struct Case {
        int stored;
        const char* key;
    };
    // The stored number picks the title: 0 filtered, 1 all, 2 none. A number outside these, such
    // as 7, shows the same title as 1.
    for (const Case& c : {Case{0, "label_trending_filtered"}, Case{1, "label_trending_all"},
                          Case{2, "label_trending_none"}, Case{7, "label_trending_all"}}) {
        config->setTrendingType(c.stored);
        // The value is changed behind the screen's back, so the table has to be reloaded before
        // the row is read.
        table.reloadData();
        EXPECT_EQ(f.row(RestrictionRowTrending)->labelRight->text, SystemHelper::localize(c.key)) << c.stored;
    }
}

TEST(RestrictionsViewControllerTest, InvitationsFollowAddingAndRemoving) {
    struct Case {
        const char* name;
        int addRemove;
        int invitations;
        // A pointer to the getter lets contacts and channels share one body; it is called as
        // (config->*c.allowed)().
        bool (TovikConfig::*allowed)() const;
    };
    for (const Case& c : {Case{"contacts", RestrictionRowAddRemoveContacts, RestrictionRowContactInvitations,
                               &TovikConfig::allowIncomingContacts},
                          Case{"channels", RestrictionRowAddRemoveChannels, RestrictionRowChannelInvitations,
                               &TovikConfig::allowIncomingChannels}}) {
        test::UiHarness ui;
        auto* config = TovikConfig::get();
        Fixture f(ui);
        // Both switches must start on: otherwise the first flip would turn adding and removing on,
        // and the checks after it would prove nothing.
        ASSERT_TRUE(f.switchOn(c.addRemove)) << c.name;
        ASSERT_TRUE(f.switchOn(c.invitations)) << c.name;
        f.flip(c.addRemove);
        // One flip of the first switch changes two settings, and both the config and the visible
        // switch must follow.
        EXPECT_FALSE((config->*c.allowed)()) << c.name << ": turned off with adding and removing";
        EXPECT_FALSE(f.switchOn(c.invitations)) << c.name;
        // Refused while adding and removing is off: the reload shows it off again.
        f.flip(c.invitations);
        EXPECT_FALSE((config->*c.allowed)()) << c.name;
        EXPECT_FALSE(f.switchOn(c.invitations)) << c.name;
        // Adding and removing back on leaves invitations off until turned on.
        f.flip(c.addRemove);
        // The earlier state of invitations is not restored: it was on before the first flip and is
        // off now.
        EXPECT_FALSE(f.switchOn(c.invitations)) << c.name;
        f.flip(c.invitations);
        EXPECT_TRUE((config->*c.allowed)()) << c.name;
        EXPECT_TRUE(f.switchOn(c.invitations)) << c.name;
    }
}

TEST(RestrictionsViewControllerTest, RecommendedChannelsChosenFromTheList) {
    test::UiHarness ui;
    Fixture f(ui);
    // Selecting the row pushes the list of choices, which is on top of the navigation stack a
    // second later.
    ASSERT_TRUE(f.selectRow(*f.screen->tableRestrictions(), 1, RestrictionRowTrending));
    ui.advance(1);
    auto chooser = std::dynamic_pointer_cast<SelectionViewController>(f.navigation->topViewController());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->arraySelections, f.screen->arrayTrendingSelections());
    // The choice is reported straight to the delegate instead of by a tap. The delegate is held
    // weakly, hence lock(), and index 2 is stored unchanged as the trending type.
    chooser->delegate.lock()->selectionViewController(*chooser, 2);
    ui.advance(1);
    EXPECT_EQ(TovikConfig::get()->trendingType(), 2);
    // Choosing also closes the list, so the restrictions screen is on top again with the new title
    // in its row.
    EXPECT_EQ(f.navigation->topViewController(), f.screen);
    EXPECT_EQ(f.row(RestrictionRowTrending)->labelRight->text, SystemHelper::localize("label_trending_none"));
}

TEST(RestrictionsViewControllerTest, ALockNeedsTwoEqualEntriesAndIsSavedAtOnce) {
    test::UiHarness ui;
    auto* config = TovikConfig::get();
    Fixture f(ui);
    // A different confirmation starts over with an empty instruction.
    auto entry = f.lockChange({"1234", "4321"});
    // "1234" followed by "4321" has dropped the first entry but left the entry screen open, which
    // is why "5555" can be typed into it next.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->title, SystemHelper::localize("label_set_passcode"));
    EXPECT_TRUE(entry->instructionLabel->text.empty());
    EXPECT_TRUE(f.screen->passcode().empty());
    EXPECT_FALSE(config->lockRestrictions());
    // A cancel after a first entry forgets it.
    ASSERT_TRUE(ui.type("5555"));
    ui.advance(1);
    // "5555" counts as a new first entry, so the screen asks for it a second time.
    EXPECT_EQ(entry->instructionLabel->text, SystemHelper::localize("label_confirm_passcode"));
    ui.saveScreen("settings_restrictions_confirm");
    entry->onCancelButton();
    ui.advance(1);
    EXPECT_EQ(f.navigation->presentedViewController(), nullptr);
    // The pending "5555" must go with the cancel: if it stayed, the next entry would be compared
    // with it and not taken as a first one.
    EXPECT_TRUE(f.screen->passcode().empty());
    EXPECT_FALSE(config->lockRestrictions());
    // Two equal entries lock.
    f.lockChange({"2468", "2468"});
    EXPECT_EQ(f.navigation->presentedViewController(), nullptr);
    EXPECT_TRUE(config->lockRestrictions());
    EXPECT_TRUE(config->isRestrictionPasscodeEqual("2468"));
    // Only the confirmed digits were stored, not those of the cancelled attempt.
    EXPECT_FALSE(config->isRestrictionPasscodeEqual("5555"));
    EXPECT_EQ(f.lockTitle(), SystemHelper::localize("label_disable_lock"));
    // Saved at once, so the lock outlives a restart.
    const auto saved = nlohmann::json::parse(PersistentStorageImpl::getInstance()->getString("config"), nullptr, false);
    // The parser is told not to throw, so unreadable text gives a value that is no object and
    // fails here instead of ending the test with an exception.
    ASSERT_TRUE(saved.is_object());
    EXPECT_EQ(saved.value("lockRestrictions", false), true);
    // The two sides have different fallbacks, "" and "none", so a passcode missing from both
    // places does not pass as equal.
    EXPECT_EQ(saved.value("passcode", ""), config->getPassCode().value_or("none"));
}

TEST(RestrictionsViewControllerTest, UnlockNeedsTheStoredPasscode) {
    test::UiHarness ui;
    auto* config = TovikConfig::get();
    // Passcode and lock are stored before the screen is built, so it opens in the locked state and
    // its button leads to the unlocking entry.
    config->saveRestrictionPasscode("2468");
    config->setLockRestrictions(true);
    Fixture f(ui);
    // Neither entry matches "2468", and the last digits of "1112" differ from "1111", so each is a
    // plain wrong guess.
    auto entry = f.lockChange({"1111", "1112"});
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->title, SystemHelper::localize("label_turn_off_passcode"));
    EXPECT_NE(f.navigation->presentedViewController(), nullptr) << "wrong entries only shake";
    EXPECT_TRUE(config->lockRestrictions());
    // Typed into the same entry screen, which the wrong guesses have left open.
    ASSERT_TRUE(ui.type("2468"));
    ui.advance(1);
    EXPECT_EQ(f.navigation->presentedViewController(), nullptr);
    EXPECT_FALSE(config->lockRestrictions());
    // Both forms of "no passcode" are accepted: no value at all, or an empty string.
    EXPECT_FALSE(config->getPassCode().has_value() && !config->getPassCode()->empty()) << "the digest is cleared";
    EXPECT_EQ(f.lockTitle(), SystemHelper::localize("label_enable_lock"));
    // The next lock starts from a new first entry.
    f.lockChange({"1357"});
    // One entry is half of a new lock: "1357" is kept as the first entry and nothing is locked
    // until it is repeated.
    EXPECT_FALSE(config->lockRestrictions());
    EXPECT_EQ(f.screen->passcode(), "1357");
}

}  // namespace
}  // namespace tovik
