/*
 * Checks the audio alerts screen: the sections and rows it shows, the setting behind each switch,
 * the volume slider and the effect of a screen reader on selecting a row. Each test puts known
 * values into TovikConfig before building Fixture, acts on cells addressed by section and row, and
 * reads the config back. Sounds are in section 0, vibration in section 1 and visual notifications
 * in section 2.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config/TovikConfig.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/bluetooth/FakeCentral.h"
#include "ui/common/ScreenCreations.h"
#include "ui/settings/SettingsAudioAlertsViewController.h"
#include "ui/settings/SettingsScreenFixture.h"

namespace tovik {
namespace {

using Fixture = test::SettingsScreenFixture<SettingsAudioAlertsViewController>;

TEST(SettingsAudioAlertsTest, SectionsByButtonSupportAndSoundRowsByPictures) {
    struct Case {
        const char* name;
        bool supported;
        bool pictures;
        size_t sections;
        size_t soundRows;
    };
    // Each missing feature costs one entry: without button support there are 2 sections instead of
    // 3, and without pictures 15 sound rows instead of 16.
    const Case cases[] = {{"supported, pictures", true, true, 3, 16}, {"unsupported, none", false, false, 2, 15}};
    for (const Case& c : cases) {
        // The fake central is installed before the harness is built, so that it is in place when
        // the client first asks for Bluetooth.
        auto central = kit::bluetooth::FakeCentral::install();
        test::UiHarness ui;
        if (!c.supported) {
            // The state alone is not enough: the client learns of it once Bluetooth LE is enabled
            // and started, and the pump delivers the news. The assert below confirms this before
            // the screen is built.
            central->setState(kit::bluetooth::CentralStateUnsupported);
            TovikConfig::get()->setBlueToothLe(true);
            Tovik::getClient()->startStopBlueToothLe();
            ui.pump();
        }
        ASSERT_EQ(Tovik::getClient()->blueToothLeSupported(), c.supported) << c.name;
        TovikConfig::get()->setAllowImageMessage(c.pictures);
        Fixture f(ui);
        EXPECT_EQ(ui.visibleScreen(), SettingsAudioAlertsViewController::kVisibleScreenCode);
        EXPECT_EQ(f.screen->sections().size(), c.sections) << c.name;
        EXPECT_EQ(f.screen->rowsOf(AlertSectionAudio).size(), c.soundRows) << c.name;
        EXPECT_EQ(f.screen->tableAudioAlerts()->numberOfSections(), int64_t(c.sections)) << c.name;
        if (c.supported) ui.saveScreen("settings_alerts");
    }
}

// The same title in two sections is two settings: the cell's tag tells them apart.
TEST(SettingsAudioAlertsTest, SwitchesWriteTheirOwnSetting) {
    test::UiHarness ui;
    auto* config = TovikConfig::get();
    // All three start off, so each tap turns exactly one of them on and a wrong target is visible.
    config->setAudioCTS(false);
    config->setVibrateCTS(false);
    config->setNotificationIncoming(false);
    Fixture f(ui);
    auto& table = *f.screen->tableAudioAlerts();
    auto sound = f.cell(table, 0, 1);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->labelTitle->text, SystemHelper::localize("alert_cts"));
    // The label is compared as a whole, so the order of title, state and hint counts, as does the
    // doubled comma before the hint.
    EXPECT_EQ(sound->accessibilityLabel, SystemHelper::localize("alert_cts") + ", " +
                                             SystemHelper::localize("access_off") + ",, " +
                                             SystemHelper::localize("access_double_tap"));
    ASSERT_TRUE(ui.tap(sound->switchEnable));
    EXPECT_TRUE(config->getAudioCTS());
    EXPECT_FALSE(config->getVibrateCTS());
    auto vibration = f.cell(table, 1, 0);
    ASSERT_NE(vibration, nullptr);
    // The first vibration row has the bare offset as its tag, which keeps it apart from the sound
    // row with the same title.
    EXPECT_EQ(vibration->tag, SettingsAudioAlertsViewController::kVibrationTagOffset);
    ASSERT_TRUE(ui.tap(vibration->switchEnable));
    EXPECT_TRUE(config->getVibrateCTS());
    auto visual = f.cell(table, 2, 0);
    ASSERT_NE(visual, nullptr);
    ASSERT_TRUE(ui.tap(visual->switchEnable));
    EXPECT_TRUE(config->getNotificationIncoming());
    // Tapped a second time through a fresh lookup: vibration goes off again while the sound
    // setting stays on.
    ASSERT_TRUE(ui.tap(f.cell(table, 1, 0)->switchEnable));
    EXPECT_FALSE(config->getVibrateCTS());
    EXPECT_TRUE(config->getAudioCTS());
}

TEST(SettingsAudioAlertsTest, VolumeStoresWholePercentsAndShowsOffAfterRelease) {
    test::UiHarness ui;
    TovikConfig::get()->setAlertsVolume(40);
    Fixture f(ui);
    auto& table = *f.screen->tableAudioAlerts();
    auto volume = f.cell(table, 0, 0);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->labelSliderInfo->text, "40");
    // The fraction is cut off and not rounded: 37.9 is stored and shown as 37, not 38.
    volume->sliderVolume->setValue(37.9);
    volume->sliderMove();
    EXPECT_EQ(TovikConfig::get()->getAlertsVolume(), 37);
    EXPECT_EQ(volume->labelSliderInfo->text, "37");
    volume->sliderVolume->setValue(0);
    volume->sliderMove();
    EXPECT_EQ(volume->labelSliderInfo->text, "0") << "while moving";
    // The spoken value already says "off" during the move, while the visible label keeps the
    // number until release.
    EXPECT_EQ(volume->sliderVolume->accessibilityValue, SystemHelper::localize("label_off"));
    volume->onSliderDoneMoving();
    ui.pump();
    // The release reloads the row, so the cell is looked up again; the stored volume is still a
    // plain 0.
    EXPECT_EQ(f.cell(table, 0, 0)->labelSliderInfo->text, SystemHelper::localize("label_off"));
    EXPECT_EQ(TovikConfig::get()->getAlertsVolume(), 0);
}

TEST(SettingsAudioAlertsTest, ScreenReaderSelectionFlipsSwitchesAndCustomizeOpensTheList) {
    for (bool reader : {false, true}) {
        test::UiHarness::Setup setup;
        setup.screenReader = reader;
        test::UiHarness ui(setup);
        auto* config = TovikConfig::get();
        config->setAudioError(false);
        config->setAlertsVolume(40);
        Fixture f(ui);
        auto& table = *f.screen->tableAudioAlerts();
        ASSERT_TRUE(f.selectRow(table, 0, 5)) << "the error sound";
        // Without a screen reader, selecting the row changes nothing; with one, the selection acts
        // as the switch. The setting starts at false, so it ends up equal to reader.
        EXPECT_EQ(config->getAudioError(), reader);
        ASSERT_TRUE(f.selectRow(table, 0, 0));
        EXPECT_EQ(config->getAlertsVolume(), 40) << "the volume row's selection stores nothing";
        // Empties the list of created screens, so that what it holds at the end comes from the
        // selection below.
        ScreenCreations::clear();
        // The customize row is the last one in the section, so its index is taken from the row
        // count and not fixed.
        const int64_t customize = table.numberOfRowsInSection(0) - 1;
        ASSERT_TRUE(f.selectRow(table, 0, customize));
        ui.advance(1);
        EXPECT_EQ(ScreenCreations::lines(), std::vector<std::string>{"CustomAlertsViewController init"});
    }
}

}  // namespace
}  // namespace tovik
