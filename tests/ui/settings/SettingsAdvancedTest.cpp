/*
 * Covers the advanced settings screen: its sections by platform version, the keep-alive sliders, a
 * server setting that overrides a switch, and what leaving the screen sends to the network.
 * Changes to a cell reach TovikConfig at once, while the connection follows when the screen is
 * left through onBackPressed(). The plain tests therefore read the config, and the signed-in ones
 * take the test network's logon or subscribe count before the screen opens and compare it
 * afterwards.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "config/TovikConfig.h"
#include "foundation/PersistentStorageImpl.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/device/Device.h"
#include "kit/net/Reachability.h"
#include "kit/push/PushRegistry.h"
#include "support/Eventually.h"
#include "support/ProcessIdle.h"
#include "testnet/TestNetwork.h"
#include "ui/settings/SettingsAdvancedViewController.h"
#include "ui/settings/SettingsScreenFixture.h"

namespace tovik {
namespace {

using Fixture = test::SettingsScreenFixture<SettingsAdvancedViewController>;
using kit::net::Reachability;

TEST(SettingsAdvancedTest, FiveSectionsFromPlatformEight) {
    test::UiHarness ui;
    Fixture f(ui);
    EXPECT_EQ(ui.visibleScreen(), SettingsAdvancedViewController::kVisibleScreenCode);
    EXPECT_EQ(f.screen->sections().size(), 5u);
    // The behavior section holds the always-on switch alone; it is the section that an older
    // platform lacks.
    EXPECT_EQ(f.screen->tableAdvanced()->numberOfRowsInSection(AdvancedSectionBehavior), 1);
    ui.saveScreen("settings_advanced");
}

TEST(SettingsAdvancedTest, NoAlwaysOnBeforePlatformEight) {
    kit::Device::Facts facts;
    facts.platformMajorVersion = 7;
    test::UiHarness::Setup setup;
    // The device facts go in through the setup, as the screen picks its sections when it is built.
    setup.device = facts;
    test::UiHarness ui(setup);
    Fixture f(ui);
    // One section fewer than on the newer platform, and the search for the title shows that it is
    // the always-on one.
    EXPECT_EQ(f.screen->sections().size(), 4u);
    EXPECT_EQ(ui.findByText(SystemHelper::localize("always_on")), nullptr);
}

TEST(SettingsAdvancedTest, KeepAliveSliderChoosesFromTheList) {
    test::UiHarness ui;
    auto* config = TovikConfig::get();
    // 100 is deliberately not one of the slider's choices.
    config->setServerSnkaInterval(100);
    Fixture f(ui);
    auto& table = *f.screen->tableAdvanced();
    auto mobile = f.cell(table, AdvancedSectionNetworkMobile, 1);
    ASSERT_NE(mobile, nullptr);
    EXPECT_EQ(mobile->labelSliderInfo->text, "100") << "a value not in the list shows as it is";
    struct Case {
        double position;
        int stored;
    };
    // The slider's position points into the list of intervals and is not a number of seconds: 0
    // stores 30 and 8 stores 890. A position between two entries, 5.5, still stores a value from
    // the list, 230.
    for (const Case& c : {Case{0, 30}, Case{8, 890}, Case{5.5, 230}}) {
        // The cell is looked up afresh in every round and again after the pump, so the label
        // checked is the one the table shows now.
        auto cell = f.cell(table, AdvancedSectionNetworkMobile, 1);
        cell->sliderVolume->setValue(c.position);
        cell->sliderMove();
        EXPECT_EQ(config->serverSnKeepServerAliveInterval(), c.stored) << c.position;
        ui.pump();
        EXPECT_EQ(f.cell(table, AdvancedSectionNetworkMobile, 1)->labelSliderInfo->text, std::to_string(c.stored));
    }
    EXPECT_EQ(config->serverSnKeepServerAliveIntervalWiFi(), 290) << "the Wi-Fi interval is its own";
    // Left another way than by its back button, the screen still saves.
    f.navigation->popViewControllerAnimated(false);
    ui.pump();
    const auto saved = nlohmann::json::parse(PersistentStorageImpl::getInstance()->getString("config"), nullptr, false);
    ASSERT_TRUE(saved.is_object());
    // 230 comes from the last round of the loop; the fallback 0 would show that the interval was
    // not written at all.
    EXPECT_EQ(saved.value("snkaInterval", 0), 230);
}

TEST(SettingsAdvancedTest, TheServersSettingWinsOverTheSwitch) {
    test::UiHarness ui;
    auto* config = TovikConfig::get();
    config->setServerSettings({{"tls", true}});
    // Both start as true, so a tap that reached the wrong section would show in the two checks at
    // the end.
    config->setTcpOnlyMobile(true);
    config->setTcpOnlyWiFi(true);
    Fixture f(ui);
    auto& table = *f.screen->tableAdvanced();
    auto tls = f.cell(table, AdvancedSectionSecurity, 0);
    ASSERT_NE(tls, nullptr);
    // The tap asks for TLS off, but the server's true must still be what the config reports and
    // the reloaded switch shows.
    ASSERT_TRUE(ui.tap(tls->switchEnable));
    EXPECT_TRUE(config->tls());
    EXPECT_TRUE(f.cell(table, AdvancedSectionSecurity, 0)->switchEnable->isOn()) << "the server's value again";
    // The same title in two sections is two settings.
    ASSERT_TRUE(ui.tap(f.cell(table, AdvancedSectionNetworkWifi, 0)->switchEnable));
    EXPECT_FALSE(config->getTcpOnlyWiFi());
    EXPECT_TRUE(config->getTcpOnlyMobile());
}

// Signed in on the harness's network: leaving by the back button brings the
// connection in line once.
class SettingsAdvancedNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::UiHarness::Setup setup;
        setup.network = true;
        ui = std::make_unique<test::UiHarness>(setup);
        ASSERT_TRUE(ui->signIn("alice", "secret"));
        // On mobile data the mobile interval is the one in use, which decides whether a changed
        // interval needs a new sign-in.
        Reachability::setStatusForTesting(Reachability::Status::Cellular);
    }
    // The status is static and would carry over into the next test; the empty value removes the
    // override.
    void TearDown() override { Reachability::setStatusForTesting(std::nullopt); }
    // A sign-in shows as a logon; resent settings as a subscribe.
    int64_t logons() const {
        const nlohmann::json records = ui->network()->records();
        int64_t count = 0;
        // The records hold one number per server, and they are added up: 1, 0 and 2 give 3. The
        // local copy above stays alive while the loop walks through it.
        for (const auto& server : records["logons"]) count += server.get<int64_t>();
        return count;
    }
    int64_t subscribes() const { return ui->network()->records()["subscribes"].get<int64_t>(); }
    bool until(const std::function<bool()>& done, double seconds = 10) {
        return test::eventually([&] {
            // Each try moves the clock by 0.2 s, so timers that lead to a new sign-in can run
            // while the test waits.
            ui->advance(0.2);
            return done();
        }, seconds);
    }
    // Opens the screen, moves one interval slider to the first choice and leaves.
    void changeIntervalAndLeave(AdvancedSectionType section, int presses = 1) {
        Fixture f(*ui);
        auto cell = f.cell(*f.screen->tableAdvanced(), section, 1);
        ASSERT_NE(cell, nullptr);
        // Position 0 is the first choice, 30 s.
        cell->sliderVolume->setValue(0);
        cell->sliderMove();
        // No time passes between the presses, so a second one arrives before the first has been
        // followed by any step of the clock.
        for (int i = 0; i < presses; ++i) f.screen->onBackPressed();
        ui->advance(1);
        // A single controller is left, so the screen was popped, and two presses popped no more
        // than that.
        EXPECT_EQ(f.navigation->viewControllers().size(), 1u);
    }

    std::unique_ptr<test::UiHarness> ui;
};

TEST_F(SettingsAdvancedNetworkTest, OnlyTheIntervalOfTheNetworkInUseSignsInAgain) {
    ASSERT_FALSE(Tovik::getClient()->isNetworkTypeWiFi());
    const int64_t before = logons();
    changeIntervalAndLeave(AdvancedSectionNetworkWifi);
    // Gives a sign-in that should not happen time to show before the count is compared.
    ui->advance(3);
    EXPECT_EQ(logons(), before) << "a Wi-Fi change on mobile data waits for the next sign-in";
    EXPECT_EQ(TovikConfig::get()->serverSnKeepServerAliveIntervalWiFi(), 30);

    // Twice pressed, applied once.
    changeIntervalAndLeave(AdvancedSectionNetworkMobile, 2);
    // The raised count alone is not enough: the client must also be signed in again before the
    // test goes on.
    EXPECT_TRUE(until([&] { return logons() > before && Tovik::getClient()->signedIn(); }))
        << ui->network()->records().dump();
    // A second sign-in caused by the second press would turn up in these three seconds and make
    // the count before + 2.
    ui->advance(3);
    EXPECT_EQ(logons(), before + 1) << ui->network()->records().dump();
}

TEST_F(SettingsAdvancedNetworkTest, AlwaysOnRegistersOrDropsTheVoipToken) {
    struct Case {
        // start is the stored value before the screen opens, and flips are the switch positions
        // set in turn while it is open. The other fields say what must hold after leaving.
        const char* name;
        bool start;
        std::vector<bool> flips;
        bool registers;
        bool dropsToken;
        // The settings go to the supernode again: without the token, or with the one
        // the registration gives.
        bool resends;
    };
    // Registration lasts for the process: "on" comes last.
    const Case cases[] = {
        {"off", true, {false}, false, true, true},
        {"on and off again", false, {true, false}, false, false, false},
        {"on", false, {true}, true, false, true},
    };
    for (const Case& c : cases) {
        auto* config = TovikConfig::get();
        config->setAlwaysOn(c.start);
        // Stored anew for each case, so a dropped token can be told from one that was never there.
        config->setVoIPApnToken("00ff");
        // What the last case sent has reached the network before this one counts.
        ASSERT_TRUE(test::untilOtherThreadsIdle());
        const int64_t before = subscribes();
        const int64_t logonsBefore = logons();
        {
            Fixture f(*ui);
            for (bool on : c.flips) {
                auto cell = f.cell(*f.screen->tableAdvanced(), AdvancedSectionBehavior, 0);
                ASSERT_NE(cell, nullptr);
                // Setting the switch from code only moves it, so the toggle is reported to the
                // screen by hand on the next line.
                cell->switchEnable->setOn(on);
                f.screen->settingsTableViewCellToggle(*cell);
            }
            // What counts is the state on leaving compared with the state on opening: {true,
            // false} from off ends where it began and sends nothing.
            f.screen->onBackPressed();
            ui->advance(1);
        }
        EXPECT_EQ(kit::push::PushRegistry::registered(), c.registers) << c.name;
        // A case that registers has no token check, since registration supplies a token of its
        // own.
        if (c.dropsToken) {
            EXPECT_TRUE(config->getVoIPApnToken().empty()) << c.name;
        } else if (!c.registers) {
            EXPECT_EQ(config->getVoIPApnToken(), "00ff") << c.name;
        }
        if (c.resends) {
            EXPECT_TRUE(until([&] { return subscribes() > before; })) << c.name << ": the settings resent";
        } else {
            ui->advance(2);
            // Nothing on its way, however slow the machine: a subscribe sent would be counted.
            ASSERT_TRUE(test::untilOtherThreadsIdle());
            EXPECT_EQ(subscribes(), before) << c.name;
        }
        // These changes go out over the existing connection as a subscribe, unlike a changed
        // interval, which signs in again.
        EXPECT_EQ(logons(), logonsBefore) << c.name << ": no new sign-in";
    }
}

}  // namespace
}  // namespace tovik
