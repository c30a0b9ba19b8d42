/*
 * Checks the support screens: the support list with the rows that lead out of it, the shipped
 * notices, and the log viewer hidden behind a long press with three fingers. The screens are
 * hosted by SettingsScreenFixture, and time passes only as the harness clock is advanced, so
 * presses and transitions take a chosen number of seconds. The viewer is fed in two ways: straight
 * through onLogMessage where the number of lines matters, and through the real logger where
 * clearing, pausing and the raw text are checked. The logger and its level mask are shared by the
 * whole process, so the last test puts the mask back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/Customization.h"
#include "foundation/LocalLog.h"
#include "foundation/SystemHelper.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "kit/log/LogLevel.h"
#include "kit/ui/TouchRouter.h"
#include "kit/ui/UrlOpener.h"
#include "ui/settings/AboutViewController.h"
#include "ui/settings/DebugViewController.h"
#include "ui/settings/SettingsAdvancedViewController.h"
#include "ui/settings/SettingsScreenFixture.h"
#include "ui/settings/ThirdPartyViewController.h"

namespace tovik {
namespace {

using AboutFixture = test::SettingsScreenFixture<AboutViewController>;

// Null when another class of screen is on top, so comparing the result with nullptr serves as a
// check of the type.
template <class Screen>
std::shared_ptr<Screen> topOf(const AboutFixture& f) {
    return std::dynamic_pointer_cast<Screen>(f.navigation->topViewController());
}

TEST(AboutViewControllerTest, FourSupportRowsEachOpenTheirScreen) {
    test::UiHarness ui;
    AboutFixture f(ui);
    EXPECT_EQ(ui.visibleScreen(), AboutViewController::kVisibleScreenCode);
    EXPECT_EQ(f.screen->title, SystemHelper::localize("label_support"));
    // In the order of the rows, as the loop uses the row number as index.
    const char* const titles[] = {"title_help", "options_feedback", "third_party_info", "advanced_network_settings"};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(f.cell(*f.screen->tableSupport(), 0, row)->labelTitle->text, SystemHelper::localize(titles[row]));
    // The table is as tall as its rows and the footer sits below it.
    const auto& table = *f.screen->tableSupport();
    EXPECT_EQ(table.frame().height(), 4 * AboutViewController::kRowHeight);
    // The layout is chained: the footer starts 5 points under the table, and the content ends 5
    // points under the footer. A change in the table height therefore moves both.
    EXPECT_EQ(f.screen->labelFooter()->frame().y(), table.frame().y() + table.frame().height() + 5);
    EXPECT_EQ(f.screen->scrollView()->contentSize.height,
              f.screen->labelFooter()->frame().y() + f.screen->labelFooter()->frame().height() + 5);
    ui.saveScreen("settings_about");

    // Help hands a link to the opener and pushes no screen, so it is checked apart from the rows
    // in the loop.
    ASSERT_TRUE(f.selectRow(*f.screen->tableSupport(), 0, AboutRowHelp));
    ASSERT_FALSE(kit::ui::UrlOpener::openedURLs().empty());
    EXPECT_EQ(kit::ui::UrlOpener::openedURLs().back(), TovikClient::getCustomization()->supportUrl());

    struct Case {
        int row;
        // A function, because the answer has to be taken after the row was selected and not while
        // the cases are built.
        std::function<bool()> opened;
    };
    for (const Case& c : {Case{AboutRowReport, [&] { return topOf<ReportViewController>(f) != nullptr; }},
                          Case{AboutRowThirdParty, [&] { return topOf<ThirdPartyViewController>(f) != nullptr; }},
                          Case{AboutRowAdvanced,
                               [&] { return topOf<SettingsAdvancedViewController>(f) != nullptr; }}}) {
        ASSERT_TRUE(f.selectRow(*f.screen->tableSupport(), 0, c.row)) << c.row;
        ui.advance(1);
        EXPECT_TRUE(c.opened()) << c.row;
        // Back to the list before the next case, which selects its row there.
        f.navigation->popViewControllerAnimated(false);
        ui.advance(1);
        EXPECT_EQ(f.navigation->topViewController(), f.screen) << c.row;
        // Laid out again on the way back.
        EXPECT_EQ(f.screen->tableSupport()->frame().height(), 4 * AboutViewController::kRowHeight) << c.row;
    }
}

TEST(AboutViewControllerTest, AThreeFingerPressOfTwoSecondsOpensTheLogViewer) {
    test::UiHarness ui;
    AboutFixture f(ui);
    const auto& label = *f.screen->labelVersion();
    // The middle of the version label in window coordinates, which is what converting to a null
    // view gives.
    const kit::Point point =
        label.convertPointToView({label.bounds().width() / 2, label.bounds().height() / 2}, nullptr);
    kit::ui::TouchRouter finger;
    // Presses for the given time on the harness clock and lets go, then waits a second so that a
    // pushed screen has arrived before the stack is read.
    const auto hold = [&](size_t fingers, double seconds) {
        finger.down(point, fingers);
        ui.advance(seconds);
        finger.up(point);
        ui.advance(1);
    };
    // One finger held long, or three let go early, open nothing.
    hold(1, 3);
    // Together with the 2.1 s press below, this brackets the two seconds from both sides.
    hold(3, 1.5);
    EXPECT_EQ(f.navigation->topViewController(), f.screen);
    hold(3, 2.1);
    auto viewer = topOf<DebugViewController>(f);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->navigationItem()->title, "Debug Log");
    // Two controllers were there before the press and the viewer is the third; a gesture that
    // fired twice would make it four.
    EXPECT_EQ(f.navigation->viewControllers().size(), 3u) << "opened once";
}

TEST(AboutViewControllerTest, ASecondBackPressDoesNothing) {
    test::UiHarness ui;
    AboutFixture f(ui);
    // A second screen on the stack gives the back press something to uncover. If both presses
    // counted, the screen below would be popped as well.
    auto above = std::make_shared<AboutViewController>();
    f.navigation->pushViewController(above, false);
    ui.pump();
    above->onBackPressed();
    above->onBackPressed();
    ui.advance(1);
    EXPECT_EQ(f.navigation->topViewController(), f.screen);
}

TEST(ThirdPartyViewControllerTest, ShowsTheShippedNotices) {
    test::UiHarness ui;
    test::SettingsScreenFixture<ThirdPartyViewController> f(ui);
    EXPECT_EQ(ui.visibleScreen(), ThirdPartyViewController::kVisibleScreenCode);
    EXPECT_EQ(f.screen->title, SystemHelper::localize("third_party_info"));
    // Looks for one library name, enough to show that the text was really loaded.
    EXPECT_NE(f.screen->textReport()->text.find("minizip"), std::string::npos);
    ui.saveScreen("settings_notices");
}

// The live list of the viewer, fed as the in-memory log feeds it.
struct DebugFixture : test::SettingsScreenFixture<DebugViewController> {
    explicit DebugFixture(test::UiHarness& ui) : SettingsScreenFixture(ui) {}
    // Both ends are included, and the number in each line tells later which lines were dropped.
    void lines(size_t from, size_t to) {
        for (size_t i = from; i <= to; ++i) screen->onLogMessage("[I] line " + std::to_string(i));
    }
};

TEST(DebugViewControllerTest, TheListHalvesOnlyOnceItHoldsMoreThanTwoThousand) {
    test::UiHarness ui;
    DebugFixture f(ui);
    EXPECT_EQ(ui.visibleScreen(), DebugViewController::kVisibleScreenCode);
    f.lines(1, 20);
    EXPECT_EQ(f.screen->tableLog()->contentOffset().y, 0) << "twenty lines do not scroll";
    // The list now holds 2001 lines: when the last one came there were exactly 2000, which is not
    // yet more than two thousand.
    f.lines(21, 2001);
    EXPECT_EQ(f.screen->arrayLog().size(), 2001u) << "the 2001st line trims nothing";
    EXPECT_GT(f.screen->tableLog()->contentOffset().y, 0) << "the list follows the newest line";
    f.lines(2002, 2002);
    const auto kept = f.screen->arrayLog();
    ASSERT_EQ(kept.size(), 1002u);
    EXPECT_EQ(kept.front(), "[I] line 1001");
    EXPECT_EQ(kept.back(), "[I] line 2002");
}

TEST(DebugViewControllerTest, RowsColouredByLevel) {
    struct Case {
        const char* line;
        kit::Color colour;
    };
    const Case cases[] = {
        {"[E] x", kit::Color::rgb255(255, 130, 115)}, {"[W] x", kit::Color::rgb255(255, 255, 215)},
        {"[I] x", kit::Color::rgb255(115, 130, 255)}, {"[D] x", kit::Color::rgb255(255, 236, 139)},
        {"[V] x", kit::Color::rgb255(215, 255, 230)}, {"E] x", kit::Color::whiteColor()},
    };
    // The last case lacks the opening bracket and gets white, so the colour depends on the whole
    // prefix and not on the letter alone.
    for (const Case& c : cases)
        EXPECT_EQ(DebugViewController::colorForLine(c.line), c.colour) << c.line;
    test::UiHarness ui;
    DebugFixture f(ui);
    f.screen->onLogMessage("[E] broken");
    f.screen->onLogMessage("[W] odd");
    ui.pump();
    ui.saveScreen("settings_debug_log");
}

TEST(DebugViewControllerTest, ClearPauseRawAndLevel) {
    test::UiHarness ui;
    // The viewer hears the log through this logger, so it has to be registered before anything is
    // logged.
    kit::log::addLogger(LocalLog::sharedInstance());
    DebugFixture f(ui);
    EXPECT_EQ(f.screen->segmentLogLevel()->selectedSegmentIndex(), 2) << "errors, warnings and info";
    TLOG_INFO("[TEST] before the clear");
    // The flush gets the line through the logger, and the short advance lets the screen take it in
    // before the list is read.
    kit::log::flush();
    ui.advance(0.1);
    // Without a line in the list, the check that Clear empties it would prove nothing.
    ASSERT_FALSE(f.screen->arrayLog().empty()) << "the live list hears the log";
    ASSERT_TRUE(ui.tap(f.screen->buttonClear()));
    EXPECT_TRUE(f.screen->arrayLog().empty());
    // Paused, new lines stay away from the list.
    ASSERT_TRUE(ui.tap(f.screen->buttonPause()));
    EXPECT_EQ(f.screen->buttonPause()->currentTitle(), "Resume");
    TLOG_INFO("[TEST] while paused");
    kit::log::flush();
    ui.advance(0.1);
    EXPECT_TRUE(f.screen->arrayLog().empty());
    ASSERT_TRUE(ui.tap(f.screen->buttonPause()));
    EXPECT_EQ(f.screen->buttonPause()->currentTitle(), "Pause");
    // The raw text still holds the whole log, cleared lines too.
    ASSERT_TRUE(ui.tap(f.screen->buttonRawLog()));
    EXPECT_TRUE(f.screen->rawLog());
    EXPECT_TRUE(f.screen->tableLog()->hidden);
    // In the raw view the same button changes its role, and its title returns once the list is
    // back.
    EXPECT_EQ(f.screen->buttonClear()->currentTitle(), "Refresh");
    EXPECT_NE(f.screen->textViewLog()->text.find("[TEST] before the clear"), std::string::npos);
    EXPECT_NE(f.screen->textViewLog()->text.find("[TEST] while paused"), std::string::npos);
    ui.saveScreen("settings_debug_raw");
    ASSERT_TRUE(ui.tap(f.screen->buttonRawLog()));
    EXPECT_FALSE(f.screen->tableLog()->hidden);
    EXPECT_EQ(f.screen->buttonClear()->currentTitle(), "Clear");
    // The level segment sets the process-wide level.
    f.screen->segmentLogLevel()->setSelectedSegmentIndex(4);
    f.screen->segmentSelection();
    EXPECT_EQ(kit::log::logLevelMask(), 31);
    f.screen->segmentLogLevel()->setSelectedSegmentIndex(0);
    f.screen->segmentSelection();
    EXPECT_EQ(kit::log::logLevelMask(), 1);
    // The mask outlives this test, so the default is restored for whatever runs after it. The
    // checks since the first change are EXPECTs, so a failing one still reaches this line.
    kit::log::setLogLevelMask(kit::log::kLogLevel);
}

}  // namespace
}  // namespace tovik
