// The lists the network fills, at a person's scale, across a start again of tovik
// --window (on an X server of the test's own beside the testnet program): 120
// contacts alice added, 120 channels she joined, 120 group conversations bob made
// with her and 120 contact requests the network told her. Each list is opened from
// the menu as a person opens it and dragged a screen at a time to its end and past
// it; her window is closed, the program starts again and signs her in by itself,
// and the same drags show the same rows, in the same order, down to the last.
// The rows are told apart by their titles as the screens show them: the band of a
// row's title line beside the top of its picture (its detail line, its buttons and
// its presence dot left out: a time told again, the resend offered anew or a
// presence come back are no other row).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "drivers/ControlledProgram.h"
#include "harness/ImageComparison.h"
#include "harness/ScreenFiles.h"
#include "kit/graphics/Image.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowRestartFixture.h"

namespace tovik::test {
namespace {

using nlohmann::json;

constexpr int kRows = 120;

// One list the network fills: how its entries come, and where its screen opens.
struct RestartCase {
    const char* label;
    // The menu's row of the list's screen, in the window's points.
    kit::Point menuRow;
    // The row of that screen a further click opens the list from, if any.
    std::optional<kit::Point> listRow;
    // The rows the list shows beside the entries that fill it.
    int otherRows = 0;
};
void PrintTo(const RestartCase& list, std::ostream* out) { *out << list.label; }

// A row's title as the screens show it: across the titles' columns, how dark each
// column of the title line is in all (a sum that a row drawn a pixel higher or
// lower keeps, unlike its pixels).
using TitleProfile = std::vector<int>;

bool alikePixels(const kit::Pixel& a, const kit::Pixel& b, int tolerance) {
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

// The columns of the titles, in the screens' points: right of the pictures and the
// presence dots, left of the rows' buttons; the column through the rows' pictures,
// and one left of them on the rows' ground.
constexpr double kTitleLeft = 75, kTitleRight = 300, kPictures = 10, kGround = 2;
// How much darker a column of a title may be drawn a pixel off: a letter's edge
// shaded the other way, far less than a stroke of another letter.
constexpr int kShading = 150;

int pixelsOf(const kit::Image& screen, double points) {
    return int(points * screen.pixelWidth() / kit::Screen::kDefaultWidth);
}

// The titles of the rows the screen shows whole, beside the upper part of each row's
// picture (a run down the pictures' column unlike the ground at the window's left
// edge beside it), of the height most pictures have; a picture the bars cut is
// shorter.
std::vector<TitleProfile> titlesOf(const std::shared_ptr<kit::Image>& screen) {
    const int x = pixelsOf(*screen, kPictures), edge = pixelsOf(*screen, kGround);
    const auto onPicture = [&](int y) { return !alikePixels(screen->pixelAt(x, y), screen->pixelAt(edge, y), 12); };
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < screen->pixelHeight();) {
        if (!onPicture(y)) {
            ++y;
            continue;
        }
        const int top = y;
        while (y < screen->pixelHeight() && onPicture(y)) ++y;
        if (y - top >= pixelsOf(*screen, 30)) runs.emplace_back(top, y - top);
    }
    if (runs.empty()) return {};
    std::vector<int> heights;
    for (const auto& run : runs) heights.push_back(run.second);
    std::sort(heights.begin(), heights.end());
    const int pictureHeight = heights[heights.size() / 2];
    const int left = pixelsOf(*screen, kTitleLeft), right = pixelsOf(*screen, kTitleRight);
    std::vector<TitleProfile> titles;
    for (const auto& [top, height] : runs) {
        if (std::abs(height - pictureHeight) > 2) continue;
        TitleProfile profile;
        for (int x = left; x < right; ++x) {
            int dark = 0;
            for (int y = top; y < top + pictureHeight * 45 / 100; ++y) {
                const auto p = screen->pixelAt(x, y);
                dark += 255 - (p.red + p.green + p.blue) / 3;
            }
            profile.push_back(dark);
        }
        titles.push_back(std::move(profile));
    }
    return titles;
}

// Whether two titles read alike: no column darker in one by more than an edge's
// shading.
bool sameTitle(const TitleProfile& a, const TitleProfile& b) {
    if (a.size() != b.size()) return false;
    for (size_t x = 0; x < a.size(); ++x)
        if (std::abs(a[x] - b[x]) > kShading) return false;
    return true;
}

// The rows of the screens one after another, each once: a screen's first rows that
// the one before ended with are the same rows.
std::vector<TitleProfile> rowsOf(const std::vector<std::shared_ptr<kit::Image>>& screens) {
    std::vector<TitleProfile> rows;
    for (const auto& screen : screens) {
        const auto bands = titlesOf(screen);
        size_t overlap = std::min(rows.size(), bands.size());
        for (; overlap > 0; --overlap) {
            bool same = true;
            for (size_t i = 0; i < overlap && same; ++i) same = sameTitle(rows[rows.size() - overlap + i], bands[i]);
            if (same) break;
        }
        rows.insert(rows.end(), bands.begin() + static_cast<std::ptrdiff_t>(overlap), bands.end());
    }
    return rows;
}

class WindowListsAcrossRestartTest : public WindowRestartFixture, public ::testing::WithParamInterface<RestartCase> {
protected:
    static std::string saved(const std::string& step) { return fmt::format("window-{}-restart-{}", GetParam().label, step); }
    bool fed(const json& reply, ControlledProgram& program) {
        if (ok(reply)) return true;
        ADD_FAILURE() << reply.dump() << "\n" << program.log();
        return false;
    }
    // alice's list filled as the network fills it.
    void fill(ControlledProgram& alice) {
        const std::string label = GetParam().label;
        if (label == "conversations") return conversationsOfBob(alice);
        for (int entry = 0; entry < kRows && !HasFailure(); ++entry) {
            if (label == "contacts") {
                const auto name = fmt::format("user{:03}", entry * 7 % kRows);
                if (!fed(testnet_.send({{"op", "account"}, {"username", name}, {"password", "pw"}}), testnet_)) return;
                fed(alice.send({{"op", "add"}, {"username", name}}), alice);
            } else if (label == "channels") {
                const auto name = fmt::format("chan{:03}", entry * 7 % kRows);
                if (!fed(testnet_.send({{"op", "channel"}, {"name", name}, {"owner", "olga"}}), testnet_)) return;
                fed(alice.send({{"op", "channeladd"}, {"channel", name}}), alice);
            } else {
                // A user who named her and signed out, whom she does not name: the
                // network tells her his request.
                fed(testnet_.send({{"op", "request"}, {"from", fmt::format("asker{:03}", entry)}, {"to", "alice"}}),
                    testnet_);
            }
        }
    }
    // bob, a client program of his own and her contact, makes and names each
    // conversation with her.
    void conversationsOfBob(ControlledProgram& alice) {
        bob_ = std::make_unique<ClientProgram>("bob", testnet_.resources());
        ASSERT_EQ(bob_->registerAndSignIn("bob"), "");
        ASSERT_TRUE(ok(alice.send({{"op", "add"}, {"username", "bob"}}))) << alice.log();
        ASSERT_TRUE(ok(bob_->send({{"op", "add"}, {"username", "alice"}}))) << bob_->log();
        ASSERT_TRUE(testnet_.awaitPresence("alice", "bob") && testnet_.awaitPresence("bob", "alice"))
            << testnet_.records().dump();
        for (int entry = 0; entry < kRows; ++entry) {
            ASSERT_TRUE(ok(bob_->send({{"op", "conversationcreate"}, {"users", {"alice"}}}))) << bob_->log();
            const auto created = bob_->wait("EVENT_CONVERSATION_CREATED");
            ASSERT_TRUE(created.is_object()) << bob_->log();
            ASSERT_TRUE(ok(bob_->send({{"op", "conversationrename"},
                                       {"conversation", created.value("contact", "")},
                                       {"name", fmt::format("group{:03}", entry)}})))
                << bob_->log();
            ASSERT_TRUE(bob_->wait("EVENT_CONVERSATION_RENAMED").is_object()) << bob_->log();
            ASSERT_FALSE(waitFor(alice, "EVENT_CONVERSATION_JOINED").is_null()) << alice.log();
        }
    }
    // The window's pixels once two grabs a moment apart are alike: what a person sees
    // once the screen has come to rest.
    std::shared_ptr<kit::Image> atRest(XWindowId window) {
        std::shared_ptr<kit::Image> before = grabWindow(display_, window);
        std::shared_ptr<kit::Image> shown = before;
        eventually(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                shown = grabWindow(display_, window);
                const bool still = before && shown && compareImages(*shown, *before, {0, 0}).alike({0, 0});
                before = shown;
                return still;
            },
            15);
        return shown;
    }
    // The menu button, then the list's row in the menu (and the list's own row on
    // the screen it opens): the list's first screen at rest.
    std::shared_ptr<kit::Image> listOpened(XWindowId window) {
        dismissTheProfilePrompt(window);
        const kit::Point row = GetParam().menuRow;
        clickUntil(window, {25, 42}, [&](const kit::Image& shown) {
            const double factor = shown.pixelWidth() / kit::Screen::kDefaultWidth;
            const auto p = shown.pixelAt(int(row.x * factor), int(row.y * factor));
            return p.red < 80 && p.green < 80 && p.blue < 80;  // the menu's dark rows slid in
        });
        auto shown = atRest(window);
        saveScreenImage(saved("menu"), shown);
        shown = clickedAndChanged(window, row, shown);
        saveScreenImage(saved("screen"), shown);
        if (GetParam().listRow) shown = clickedAndChanged(window, *GetParam().listRow, shown);
        return shown;
    }
    // A click on the screen shown, then the screen it brings, at rest: a program
    // slowed down (by a busy machine) may show the old one a while, still.
    std::shared_ptr<kit::Image> clickedAndChanged(XWindowId window, kit::Point at,
                                                  const std::shared_ptr<kit::Image>& before) {
        clickAt(window, at);
        if (before)
            windowOnce(window, [&](const kit::Image& shown) { return !compareImages(shown, *before).alike({}); });
        return atRest(window);
    }
    // The list's screens at rest from its top, dragged up a screen at a time until a
    // drag (past its end) brings back the screen before: the screens, saved.
    std::vector<std::shared_ptr<kit::Image>> screensToTheEnd(XWindowId window, const std::string& run) {
        std::vector<std::shared_ptr<kit::Image>> screens{listOpened(window)};
        for (int page = 0; page < 40 && screens.back(); ++page) {
            saveScreenImage(saved(fmt::format("{}-{:02}", run, page)), screens.back());
            dragAt(window, {207, 640}, {207, 240});
            auto shown = atRest(window);
            // A program slowed down (by a busy machine) may not have moved yet: the
            // end is a screen that the drag still has not changed a while later.
            const auto unmoved = [&] { return !shown || compareImages(*shown, *screens.back()).alike({}); };
            if (unmoved()) {
                std::this_thread::sleep_for(std::chrono::seconds(2));
                shown = atRest(window);
            }
            if (unmoved()) break;
            screens.push_back(std::move(shown));
        }
        return screens;
    }

    // The own profile the program brings up to be filled in, if it shows (its
    // picture's grey across the window's middle): its Cancel button clicked.
    void dismissTheProfilePrompt(XWindowId window) {
        const auto shown = atRest(window);
        const auto picture = shown ? shown->pixelAt(pixelsOf(*shown, 207), pixelsOf(*shown, 150)) : kit::Pixel{};
        if (!alikePixels(picture, {195, 200, 206, 255}, 4)) return;
        clickedAndChanged(window, {38, 42}, shown);
    }
    // The service's notice the program shows as it starts again, if it does within
    // a few seconds: its Later button clicked, once the control told its dialog.
    void dismissTheNotice(ControlledProgram& alice, XWindowId window) {
        const bool told = eventually(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                ok(alice.send({{"op", "state"}}));
                for (const auto& line : alice.events())
                    if (line.value("event", "") == "dialog") return true;
                return false;
            },
            5);
        if (!told) return;
        clickedAndChanged(window, {207, 383}, atRest(window));
    }

    std::unique_ptr<ClientProgram> bob_;
};

TEST_P(WindowListsAcrossRestartTest, StartedAgainTheListShowsEveryRowInOrderToItsEnd) {
    auto alice = aliceWithWindow();
    registeredAndSignedIn(*alice);
    if (HasFatalFailure()) return;
    fill(*alice);
    if (HasFatalFailure()) return;
    XWindowId window = waitForWindow(display_, "Tovik", 5);
    pointAt(window);
    const auto before = rowsOf(screensToTheEnd(window, "before"));
    ASSERT_EQ(before.size(), size_t(kRows + GetParam().otherRows)) << "the drags did not show every row\n"
                                                                   << alice->log();

    closeWindow(display_, window);
    ASSERT_TRUE(endsByItself(*alice)) << alice->log();
    alice = aliceWithWindow();
    window = waitForWindow(display_, "Tovik", 30);
    ASSERT_NE(window, 0u) << alice->log();
    ASSERT_FALSE(waitFor(*alice, "EVENT_SIGN_IN_COMPLETED").is_null()) << "no sign-in by itself\n" << alice->log();
    pointAt(window);
    dismissTheNotice(*alice, window);
    const auto after = rowsOf(screensToTheEnd(window, "after"));
    EXPECT_EQ(after.size(), before.size()) << alice->log();
    for (size_t row = 0; row < std::min(before.size(), after.size()); ++row)
        EXPECT_TRUE(sameTitle(after[row], before[row])) << "row " << row << " is another";

    closeWindow(display_, window);
    EXPECT_TRUE(endsByItself(*alice)) << alice->log();
    if (bob_) {
        EXPECT_TRUE(ok(bob_->send({{"op", "quit"}})));
        EXPECT_EQ(bob_->finish(), 0) << bob_->log();
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, WindowListsAcrossRestartTest,
                         ::testing::Values(RestartCase{"contacts", {70, 302}, std::nullopt, 1},
                                           RestartCase{"channels", {70, 346}, std::nullopt},
                                           RestartCase{"conversations", {70, 258}, std::nullopt},
                                           RestartCase{"requests", {70, 302}, kit::Point{207, 90}}),
                         [](const ::testing::TestParamInfo<RestartCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace tovik::test
