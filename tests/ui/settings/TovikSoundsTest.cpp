// The service's alert sounds for one alert type: the filter over "types", and the
// download from the test network installed as the alert's custom sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/Alerts.h"
#include "app/CustomSoundUrl.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "hub/Alerter.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/audio/SoundFile.h"
#include "kit/audio/SystemSound.h"
#include "kit/net/Reachability.h"
#include "kit/ui/AlertView.h"
#include "support/Eventually.h"
#include "testnet/TestNetwork.h"
#include "ui/settings/SettingsScreenFixture.h"
#include "ui/settings/TovikSoundsViewController.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;

// With no types the sound fits every alert. The default "x" is for tests that do not download;
// those that do pass a real address.
AlertSoundEntry sound(const std::string& name, std::vector<std::string> types = {}, const std::string& url = "x") {
    AlertSoundEntry entry;
    entry.name = name;
    entry.url = url;
    entry.duration = 1;
    entry.arrayTypes = std::move(types);
    return entry;
}

// Keeps the order, so comparing with an expected list checks the order of the sounds as well.
std::vector<std::string> names(const std::vector<AlertSoundEntry>& sounds) {
    std::vector<std::string> found;
    for (const auto& entry : sounds) found.push_back(entry.name);
    return found;
}

// Records every call, also one that brings no sound. An empty results therefore means the screen
// has not reported at all, and a test has to check that an entry holds a sound before reading it.
struct Answers : TovikSoundsViewDelegate {
    void tovikSoundsViewController(TovikSoundsViewController&, const std::optional<AlertSoundEntry>& chosen) override {
        results.push_back(chosen);
    }
    std::vector<std::optional<AlertSoundEntry>> results;
};

// Builds the expected header the way a translated text needs it: the alert's title is put in for
// %alertname%. If the replacement yields nothing, the empty string makes the comparison fail
// visibly.
std::string headerFor(const char* key, int type) {
    return StringHelper::replace(SystemHelper::localize(key), "%alertname%", SystemHelper::titleForSoundType(type))
        .value_or("");
}

TEST(TovikSoundsTest, OffersTheSoundsWhoseTypesFitTheAlert) {
    // One sound for each way of matching: no types at all, two names in odd case, an unknown name
    // and a single known name.
    const std::vector<AlertSoundEntry> list = {sound("Any"), sound("Mixed", {"InCoMiNg", "ERROR"}),
                                               sound("Martian", {"martian"}), sound("Call", {"call_alert"})};
    struct Case {
        const char* name;
        std::vector<AlertSoundEntry> list;
        int type;
        std::vector<std::string> offered;
    };
    // For AlertSoundOutgoing, "Any" fits because it has no types and "Martian" because its unknown
    // name becomes 0, the value of that type. For AlertSoundIncoming "Martian" is left out, while
    // "InCoMiNg" matches once case is ignored.
    const Case cases[] = {
        {"no types fits every type", list, AlertSoundPttUpOffline, {"Any"}},
        {"names ignore case", list, AlertSoundIncoming, {"Any", "Mixed"}},
        {"second name", list, AlertSoundError, {"Any", "Mixed"}},
        {"unknown name counts as 0", list, AlertSoundOutgoing, {"Any", "Martian"}},
        {"named type", list, AlertSoundAlert, {"Any", "Call"}},
        {"empty list", {}, AlertSoundIncoming, {}},
    };
    // A new harness and screen for each case, as the sounds and the alert type are handed over
    // when the screen is made.
    for (const Case& c : cases) {
        test::UiHarness ui;
        test::SettingsScreenFixture<TovikSoundsViewController> f(
            ui, TovikSoundsViewController::initWithSoundArray(c.list, c.type));
        EXPECT_EQ(names(f.screen->filteredSounds()), c.offered) << c.name;
        EXPECT_EQ(ui.rowTexts(*f.screen->tableSounds()).size(), c.offered.size()) << c.name;
        // The header depends on what the filter left, not on the length of the list that was
        // passed in.
        EXPECT_EQ(f.screen->labelTableHeader()->text,
                  headerFor(c.offered.empty() ? "label_sound_not_found" : "label_sound_info", c.type))
            << c.name;
        EXPECT_EQ(ui.visibleScreen(), TovikSoundsViewController::kVisibleScreenCode);
        // Two cases use this type, one with sounds and one without, so each picture is saved once.
        if (c.type == AlertSoundIncoming) ui.saveScreen(c.list.empty() ? "tovik_sounds_none" : "tovik_sounds");
    }
    // Asks the entry directly, with a type that the table above does not use.
    AlertSoundEntry empty = sound("Empty");
    EXPECT_TRUE(empty.isValidType(AlertSoundLocation));
}

TEST(TovikSoundsTest, ShowingAgainKeepsOneRowPerSound) {
    test::UiHarness ui;
    test::SettingsScreenFixture<TovikSoundsViewController> f(
        ui, TovikSoundsViewController::initWithSoundArray({sound("Any"), sound("Other")}, AlertSoundIncoming));
    // Covering the screen and uncovering it makes it appear a second time. If it added its rows on
    // each appearance without clearing them, there would be four.
    f.navigation->pushViewController(std::make_shared<kit::ui::ViewController>(), false);
    ui.pump();
    f.navigation->popViewControllerAnimated(false);
    ui.pump();
    EXPECT_EQ(f.screen->tableSounds()->numberOfRowsInSection(0), 2);
}

// The list comes from the network's web side; its sound files are served there.
class TovikSoundsDownload : public ::testing::Test {
protected:
    // The harness is a member and so is ready before this body runs. The alerter is set here
    // because alerter() dereferences it and the tests read the installed sound from it.
    TovikSoundsDownload() : ui(setup()) { Tovik::getClient()->setAlerter(std::make_shared<Alerts>()); }
    // Static, because it is called while the members are still being built.
    static test::UiHarness::Setup setup() {
        test::UiHarness::Setup s;
        s.network = true;
        return s;
    }
    std::string url(const std::string& file) { return ui.network()->contentPages().url("/sounds/" + file); }
    void show(std::vector<AlertSoundEntry> list, int type = AlertSoundIncoming) {
        // The old screen goes before the new one is made. Assigning alone would build the new
        // fixture while the old one was still on the same harness.
        f.reset();
        f = std::make_unique<test::SettingsScreenFixture<TovikSoundsViewController>>(
            ui, TovikSoundsViewController::initWithSoundArray(std::move(list), type));
        // New for every showing, so results from an earlier download cannot satisfy a later wait.
        // The fixture keeps its own reference for as long as the screen is in use.
        answers = std::make_shared<Answers>();
        f->screen->delegate = answers;
    }
    // False when the row has no cell or the tap does not land. True says nothing about a download,
    // which may still be running or may not have started.
    bool tapRow(int64_t row) {
        auto& table = *f->screen->tableSounds();
        table.scrollToRowAtIndexPath({0, row}, kit::ui::ScrollPosition::Middle, false);
        ui.pump();
        auto cell = table.cellForRowAtIndexPath({0, row});
        return cell != nullptr && ui.tap(cell->textLabel);
    }
    // Sleeps for real between the checks, as the answer comes from a server and not from the
    // harness clock. The clock is not moved here.
    bool until(const std::function<bool()>& done) {
        return test::eventually([&] {
            ui.pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return done();
        });
    }
    std::string alertMessage() const {
        const auto alert = std::dynamic_pointer_cast<kit::ui::AlertView>(ui.visibleAlert());
        return alert ? alert->message : std::string();
    }
    // Counts the requests for anything under /sounds/, also those answered with an error, so 0
    // means that the server was not asked.
    size_t soundHits() const { return ui.network()->contentPages().pages().hits("/sounds/").size(); }
    std::vector<std::string> soundsFolder() const {
        std::vector<std::string> files;
        // With the error code a missing folder gives an empty list instead of an exception, so
        // this can be called before the first download.
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(CustomSoundUrl::soundsFolder(), error))
            files.push_back(entry.path().filename().string());
        // Directory order is unspecified, and the lists are compared whole.
        std::sort(files.begin(), files.end());
        return files;
    }
    Alerter& alerter() { return *Tovik::getClient()->alerter(); }

    // Declared first, so it is built before the screen fixture that refers to it and destroyed
    // after it.
    test::UiHarness ui;
    std::unique_ptr<test::SettingsScreenFixture<TovikSoundsViewController>> f;
    std::shared_ptr<Answers> answers;
};

TEST_F(TovikSoundsDownload, ATappedSoundIsStoredPlayedAndBecomesTheAlertsSound) {
    // The second round downloads the same sound again: it has to replace the file, not add another
    // under a new name, and be fetched and played once more.
    for (int round = 1; round <= 2; ++round) {
        show({sound("Chime", {"incoming"}, url("chime.wav"))});
        ASSERT_TRUE(tapRow(0));
        // The row is marked at once, while the download is still running.
        EXPECT_EQ(f->screen->selectedRow(), 0);
        if (round == 1) ui.saveScreen("tovik_sounds_downloading");
        ASSERT_TRUE(until([&] { return !answers->results.empty(); })) << round;
        ASSERT_EQ(answers->results.size(), 1u);
        ASSERT_TRUE(answers->results[0]);
        // The file is named after the sound, "Chime", and not after the "chime.wav" of its
        // address.
        const fs::path file = CustomSoundUrl::soundsFolder() / "Chime.wav";
        EXPECT_EQ(answers->results[0]->localFile, file.string());
        EXPECT_TRUE(fs::exists(file));
        const auto played = kit::audio::SystemSound::played();
        // The list of played sounds runs on through both rounds, so the count is 1 after the first
        // and 2 after the second.
        EXPECT_EQ(std::count(played.begin(), played.end(), file), round);
        EXPECT_TRUE(alerter().isCustom(AlertSoundIncoming));
        EXPECT_EQ(alerter().getSoundName(AlertSoundIncoming), "Chime");
        EXPECT_EQ(soundHits(), size_t(round));
        EXPECT_FALSE(f->screen->busy());
    }
    EXPECT_EQ(soundsFolder(), (std::vector<std::string>{"Chime.wav"}));
}

TEST_F(TovikSoundsDownload, OfflineTheTapOnlyMarksTheRow) {
    // A static override that outlasts the screen, so the last line takes it back for the tests
    // that follow.
    kit::net::Reachability::setStatusForTesting(kit::net::Reachability::Status::NotReachable);
    show({sound("Chime", {}, url("chime.wav"))});
    ASSERT_TRUE(tapRow(0));
    ui.pump();
    EXPECT_EQ(f->screen->selectedRow(), 0);
    EXPECT_FALSE(f->screen->downloading());
    EXPECT_EQ(ui.visibleAlert(), nullptr);
    EXPECT_EQ(soundHits(), 0u);
    EXPECT_TRUE(answers->results.empty());
    kit::net::Reachability::setStatusForTesting(std::nullopt);
}

// An error page is no sound: the earlier file and the alert's sound stay.
TEST_F(TovikSoundsDownload, AnErrorStatusIsAFailedDownloadAndKeepsTheEarlierSound) {
    // A good download first, to give the failing one something it could spoil.
    show({sound("Chime", {}, url("chime.wav"))});
    ASSERT_TRUE(tapRow(0));
    ASSERT_TRUE(until([&] { return !answers->results.empty(); }));
    const auto before = soundsFolder();
    // The same name with another address, so that a wrongly stored answer would land on the
    // earlier Chime.wav.
    show({sound("Chime", {}, url("missing.wav"))});
    ASSERT_TRUE(tapRow(0));
    ASSERT_TRUE(until([&] { return !alertMessage().empty(); }));
    EXPECT_EQ(alertMessage(), SystemHelper::localize("text_failed_to_locate_voice"));
    ui.saveScreen("tovik_sounds_failed");
    // show() made a new recorder, so this speaks of the failed download alone.
    EXPECT_TRUE(answers->results.empty());
    EXPECT_FALSE(f->screen->busy());
    EXPECT_EQ(soundsFolder(), before);
    std::string error;
    // The folder listing would look the same if the error page had been written over the sound.
    // Reading the file as audio tells the two apart.
    EXPECT_TRUE(kit::audio::SoundFile::read(CustomSoundUrl::soundsFolder() / "Chime.wav", error)) << error;
    EXPECT_EQ(alerter().getSoundName(AlertSoundIncoming), "Chime");
}

TEST_F(TovikSoundsDownload, ANameThatIsNoPlainFileNameIsRefusedUntouched) {
    // The folder has to exist for the test to mean anything: a path such as "../escape.wav" could
    // not be written through a missing folder in any case.
    fs::create_directories(CustomSoundUrl::soundsFolder());
    const auto before = soundsFolder();
    // A way up, a hidden file, a subfolder, a line break and the parent folder itself.
    for (const char* name : {"../escape", ".hidden", "sub/dir", "line\nfeed", ".."}) {
        show({sound(name, {}, url("chime.wav"))});
        ASSERT_TRUE(tapRow(0)) << name;
        // One pump is enough and nothing is awaited, because the name is refused before any
        // request is made; the count of 0 below confirms it.
        ui.pump();
        EXPECT_EQ(alertMessage(), SystemHelper::localize("text_failed_to_locate_voice")) << name;
        ASSERT_TRUE(ui.tapAlertButton(SystemHelper::localize("button_dismiss")));
        EXPECT_FALSE(f->screen->downloading()) << name;
    }
    EXPECT_EQ(soundHits(), 0u);
    EXPECT_EQ(soundsFolder(), before);
    // Where "../escape" would have ended up: beside the sounds folder, not in it.
    EXPECT_FALSE(fs::exists(CustomSoundUrl::soundsFolder().parent_path() / "escape.wav"));
    EXPECT_FALSE(alerter().isCustom(AlertSoundIncoming));
}

TEST_F(TovikSoundsDownload, BackDuringADownloadLeavesAtOnceAndInstallsNothing) {
    show({sound("Slow", {}, url("slow.wav"))});
    ASSERT_TRUE(tapRow(0));
    ASSERT_TRUE(f->screen->busy());
    // Waits until the request has reached the server, so that going back interrupts a download
    // that is really under way.
    ASSERT_TRUE(until([&] { return soundHits() == 1; }));
    f->screen->onBackPressed();
    ui.pump();
    // The first controller is the root of the stack. The screen is gone although the server still
    // holds back its answer.
    EXPECT_EQ(f->navigation->topViewController(), f->navigation->viewControllers().front());
    // Lets the held answer go only now, so that its data arrives after the screen was left.
    ui.network()->contentPages().pages().releaseSlowGreetings();
    // There is no event to wait for when nothing should happen, so late data gets at least 50 * 2
    // = 100 ms to show up.
    for (int i = 0; i < 50; ++i) {
        ui.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(answers->results.empty());
    EXPECT_FALSE(fs::exists(CustomSoundUrl::soundsFolder() / "Slow.wav"));
    EXPECT_FALSE(alerter().isCustom(AlertSoundIncoming));
}

// The row chosen while a download runs moves the mark; the download still finishes
// for the sound it was started for, under that sound's name.
TEST_F(TovikSoundsDownload, ARowChosenDuringADownloadDoesNotTakeItsData) {
    show({sound("Slow", {}, url("slow.wav")), sound("Bell", {}, url("bell.wav"))});
    ASSERT_TRUE(tapRow(0));
    // The second row is tapped only once the first sound's request is out, and the server holds
    // that answer until it is released below.
    ASSERT_TRUE(until([&] { return soundHits() == 1; }));
    ASSERT_TRUE(tapRow(1));
    EXPECT_EQ(f->screen->selectedRow(), 1);
    ui.network()->contentPages().pages().releaseSlowGreetings();
    ASSERT_TRUE(until([&] { return !answers->results.empty(); }));
    ASSERT_TRUE(answers->results[0]);
    EXPECT_EQ(answers->results[0]->name, "Slow");
    EXPECT_EQ(soundsFolder(), (std::vector<std::string>{"Slow.wav"}));
    EXPECT_EQ(alerter().getSoundName(AlertSoundIncoming), "Slow");
    // One request in all: the tap on the second row moved the mark but did not start a download of
    // its own.
    EXPECT_EQ(soundHits(), 1u);
}

}  // namespace
}  // namespace tovik
