/*
 * Checks the history settings screen: how storage sizes are worded, which sections the edition and
 * the stored accounts leave in the table, and what the delete buttons do. The tests push a real
 * screen through the shared fixture and read its cells by section and row index. Sizes reach the
 * screen some time after it opens, so the storage and deletion tests poll sizeAquired() before
 * they look at a cell.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/TovikAppDelegate.h"
#include "config/TovikConfig.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "history/AccountHistoryFolder.h"
#include "history/History.h"
#include "kit/log/Log.h"
#include "kit/ui/ProgressHud.h"
#include "signin/AccountManager.h"
#include "support/Eventually.h"
#include "support/StoredAccount.h"
#include "ui/settings/SettingsHistoryViewController.h"
#include "ui/settings/SettingsScreenFixture.h"

namespace tovik {
namespace {

using Fixture = test::SettingsScreenFixture<SettingsHistoryViewController>;

bool hudShown() {
    const auto& hud = TovikAppDelegate::sharedInstance().hud();
    return TovikAppDelegate::sharedInstance().hudBusy() && hud && hud->isShowing();
}

std::vector<int32_t> sectionTypes(const SettingsHistoryViewController& screen) {
    std::vector<int32_t> types;
    for (const auto& section : screen.sections()) types.push_back(section.sectionType);
    return types;
}

TEST(SettingsHistoryTest, SizeTexts) {
    struct Case {
        int64_t bytes;
        const char* text;
    };
    // A unit is kept up to and including 1024 of it: 1024 stays "1024.0 bytes", while 1025 / 1024
    // = 1.001 becomes "1.0 KB". Numbers have one decimal and are padded to four characters, hence
    // the space in "( 0.0". 2147483647 is one byte short of 2 GiB and rounds up to 2.0; the two
    // cases after it no longer fit in 32 bits.
    for (const Case& c : {Case{0, "\n( 0.0 bytes)"}, Case{1024, "\n(1024.0 bytes)"}, Case{1025, "\n( 1.0 KB)"},
                          Case{1536, "\n( 1.5 KB)"}, Case{1048576, "\n(1024.0 KB)"}, Case{1048577, "\n( 1.0 MB)"},
                          Case{2147483647, "\n( 2.0 GB)"}, Case{int64_t(3) << 30, "\n( 3.0 GB)"},
                          Case{int64_t(5) << 40, "\n( 5.0 TB)"}})
        EXPECT_EQ(SettingsHistoryViewController::transformedValue(c.bytes), c.text) << c.bytes;
}

TEST(SettingsHistoryTest, SectionsFollowTheEditionAndTheStoredAccounts) {
    struct Case {
        const char* name;
        bool enterprise;
        bool protectedHistory;
        bool enterpriseAccount;
        std::vector<int32_t> sections;
    };
    const Case cases[] = {
        {"consumer", false, false, false,
         {HistorySectionSwitches, HistorySectionCurrentUser, HistorySectionAllUsers}},
        {"an enterprise account stored", false, false, true, {HistorySectionSwitches, HistorySectionCurrentUser}},
        {"protected, enterprise account", true, true, true, {HistorySectionSwitches}},
        // The all-accounts header keeps the all-accounts rows.
        {"protected, consumer accounts", true, true, false, {HistorySectionSwitches, HistorySectionAllUsers}},
    };
    for (const Case& c : cases) {
        test::UiHarness ui;
        test::activateStoredAccount(std::make_shared<AccountEntry>("alice", "secret", "", false));
        // bob is added but not activated as alice was: an enterprise account that is merely stored
        // is enough to take the all-accounts section away.
        if (c.enterpriseAccount) AccountManager::addAccount(std::make_shared<AccountEntry>("bob", "s", "acme", true));
        Fixture f(ui);
        // The edition and the server's settings as a sign-in leaves them, announced as saved settings.
        Version::setMesh(c.enterprise);
        if (c.protectedHistory) TovikConfig::get()->setServerSettings({{"ProtectHistory", 1}});
        // The screen was built before the edition and the settings changed, so the event is handed
        // to it directly to make it work out its sections again.
        f.screen->onEvent(Event::initWithType(EVENT_SAVE_SETTINGS));
        EXPECT_EQ(sectionTypes(*f.screen), c.sections) << c.name;
        const auto& table = *f.screen->tableHistory();
        ASSERT_EQ(table.numberOfSections(), int64_t(c.sections.size())) << c.name;
        const int32_t last = c.sections.back();
        // The index of the all-accounts section depends on what precedes it: 2 for the consumer, 1
        // with protected history. In both places its first row must be the one that deletes all
        // history.
        if (last == HistorySectionAllUsers) {
            EXPECT_EQ(f.cell(*f.screen->tableHistory(), int64_t(c.sections.size()) - 1, 0)->tag, HistoryTagAllHistory)
                << c.name;
        }
        if (std::string(c.name) == "consumer") ui.saveScreen("settings_history");
        // The screen goes first, then the state it was built from is put back. The fourth case
        // relies on this: it needs a device without the enterprise account that the third one
        // stored.
        f.navigation->popViewControllerAnimated(false);
        ui.pump();
        Version::setMesh(false);
        TovikConfig::get()->setServerSettings(nlohmann::json::object());
        if (auto bob = AccountManager::getAccount("bob", "acme")) AccountManager::removeAccount(bob);
    }
}

TEST(SettingsHistoryTest, StorageAboveTwoGibibytesIsMeasuredOnceTheSizesArrive) {
    test::UiHarness ui;
    const auto account = test::activateStoredAccount(std::make_shared<AccountEntry>("alice", "secret", "", false));
    const auto folder = AccountHistoryFolder::path(SystemHelper::getHistoryPath(), std::string("alice"), std::nullopt);
    ASSERT_TRUE(folder);
    std::filesystem::create_directories(*folder);
    { std::ofstream(*folder + "data").put('x'); }
    // Sparse: no disk is spent on it.
    std::filesystem::resize_file(*folder + "data", (uintmax_t(3) << 30));
    // 3 << 30 is 3221225472, above the signed 32-bit maximum of 2147483647, so the total must be
    // carried in 64 bits. The exact match also shows that the file's length counts, not the disk
    // blocks it occupies.
    EXPECT_EQ(History::getHistoryDataSizeForAllUsers(), int64_t(3) << 30);
    Fixture f(ui);
    // Section 2, row 0 is the history of all accounts in the consumer layout. The cell is looked
    // up again at each call, so a cell replaced by a reload is not read by mistake.
    const auto cell = [&] { return f.cell(*f.screen->tableHistory(), 2, 0); };
    ASSERT_TRUE(test::eventually([&] {
        ui.advance(0.1);
        return f.screen->sizeAquired();
    }));
    EXPECT_NE(cell()->labelTitle->text.find("( 3.0 GB)"), std::string::npos) << cell()->labelTitle->text;
    EXPECT_FALSE(cell()->buttonAction->hidden);
}

TEST(SettingsHistoryTest, EachDeletionIsConfirmed) {
    test::UiHarness::Setup setup;
    setup.network = true;
    test::UiHarness ui(setup);
    ASSERT_TRUE(ui.signIn("alice", "secret"));
    Fixture f(ui);
    ASSERT_TRUE(test::eventually([&] {
        ui.advance(0.1);
        return f.screen->sizeAquired();
    }));
    struct Case {
        int64_t section;
        int64_t row;
        std::string message;
    };
    // Section 1 is the current user and section 2 all users; row 0 deletes history, row 1 images.
    // The four messages differ, so a button wired to the wrong scope or kind of data fails on its
    // text.
    const Case cases[] = {
        {1, 0, SystemHelper::localize("alert_delete_user_history_confirm", "%username%", std::string("alice"))},
        {1, 1, SystemHelper::localize("alert_delete_user_images_confirm", "%username%", std::string("alice"))},
        {2, 0, SystemHelper::localize("alert_delete_all_history_confirm")},
        {2, 1, SystemHelper::localize("alert_delete_all_images_confirm")},
    };
    for (const Case& c : cases) {
        // The refusal comes first, and the same button must then open the alert a second time for
        // the consent.
        for (const char* answer : {"button_no", "button_yes"}) {
            ASSERT_TRUE(ui.tap(f.cell(*f.screen->tableHistory(), c.section, c.row)->buttonAction)) << c.message;
            ASSERT_NE(f.screen->currentAlertView(), nullptr);
            EXPECT_EQ(f.screen->currentAlertView()->message, c.message);
            if (c.section == 1 && c.row == 0 && std::string(answer) == "button_no")
                ui.saveScreen("settings_history_confirm");
            // Started once the alert is up and dropped at the end of the pass, so a "[SHVC]" line
            // in it was logged by this answer and not by an earlier deletion.
            kit::log::Capture deletions(kit::log::Info);
            ASSERT_TRUE(ui.tapAlertButton(SystemHelper::localize(answer)));
            if (std::string(answer) == "button_no") {
                EXPECT_FALSE(hudShown()) << c.message;
                EXPECT_FALSE(deletions.contains("[SHVC]")) << c.message;
                continue;
            }
            EXPECT_TRUE(deletions.contains("[SHVC]")) << c.message;
            // The busy overlay stays until the storage check reports.
            EXPECT_TRUE(test::eventually([&] {
                ui.advance(0.1);
                return !hudShown();
            })) << c.message;
        }
    }
}

}  // namespace
}  // namespace tovik
