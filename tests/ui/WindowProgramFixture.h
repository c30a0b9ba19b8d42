#pragma once

// The client's window on an X server of the test's own, with testnet's network in the
// process: the mouse and the keys as a person uses them, pumped with the main loop.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/TovikAppDelegate.h"
#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ChannelProfile.h"
#include "contacts/ContactList.h"
#include "drivers/ControlledProgram.h"
#include "drivers/SpeechSample.h"
#include "drivers/TalkingPair.h"
#include "control/ClientControl.h"
#include "foundation/NetworkAddress.h"
#include "foundation/RsaKeysImpl.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "harness/UiHarness.h"
#include "harness/XvfbServer.h"
#include "hub/ScreenNameTable.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/app/Application.h"
#include "kit/audio/WavFile.h"
#include "kit/clock/Clock.h"
#include "kit/graphics/TextLayout.h"
#include "kit/permissions/Permissions.h"
#include "kit/runloop/RunLoop.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/Window.h"
#include "kit/ui/window/WindowBackend.h"
#include "support/Contrast.h"
#include "support/Eventually.h"
#include "support/LeakCheck.h"
#include "testnet/ChannelLocation.h"
#include "testnet/LoginServer.h"
#include "testnet/NetworkControl.h"
#include "testnet/ProfileServer.h"
#include "testnet/TestNetwork.h"
#include "ui/account/SignInViewController.h"
#include "ui/channels/AddChannelViewController.h"
#include "ui/channels/ChannelTableViewCell.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/channels/SelectChannelViewController.h"
#include "ui/common/LeftNavigationViewController.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/common/Slydeck.h"
#include "ui/contacts/ContactsViewController.h"
#include "ui/contacts/SelectContactViewController.h"
#include "ui/history/MediaPageViewController.h"
#include "ui/history/MediaViewController.h"
#include "ui/profile/ChannelProfileViewController.h"
#include "ui/settings/AboutViewController.h"
#include "ui/settings/CustomAlertsViewController.h"
#include "ui/settings/DebugViewController.h"
#include "ui/settings/SettingsAudioAlertsViewController.h"
#include "ui/settings/SettingsHistoryViewController.h"
#include "ui/settings/SettingsTableViewCell.h"
#include "ui/settings/SettingsViewController.h"
#include "ui/talk/AlertMessageViewController.h"
#include "ui/talk/TalkViewController.h"
#include "ui/talk/TalkViewLayout.h"

namespace tovik::test {
// The user lets the client read the photo library. Before Xlib below, whose macro
// Status would clash with the permission's.
inline void allowThePhotoLibrary() {
    kit::Permissions::setStatus(kit::Permissions::Kind::PhotoLibrary, kit::Permissions::Status::Authorized);
}
}  // namespace tovik::test

// Last: Xlib's macros (None, Always) would clash with the names of the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace tovik {

using Steady = std::chrono::steady_clock;

class WindowProgramFixture : public ::testing::Test {
protected:
    // The screen the window shows, in points, as a derived fixture's constructor may
    // set it: the harness's small phone unless a test needs the program's own screen
    // (kit::Screen's default), where rows laid out for the small one stretch.
    kit::Size screenSize_ = test::UiHarness::Setup{}.screen;

    void SetUp() override {
        test::skipLeakCheckAtExit();
        ASSERT_TRUE(server_.start()) << "Xvfb did not start";
        test::UiHarness::Setup setup;
        setup.network = true;
        setup.screen = screenSize_;
        ui_ = std::make_unique<test::UiHarness>(setup);
        ui_->addToAccount([this] {
            std::string told = "The input the test gave, last at the bottom:\n";
            for (const auto& line : inputs_) told += "  " + line + "\n";
            return told;
        });
        display_ = XOpenDisplay(server_.display().c_str());
        ASSERT_NE(display_, nullptr);
        std::string error;
        backend_ = kit::ui::WindowBackend::open(error);
        ASSERT_NE(backend_, nullptr) << error;
    }
    // Every frame the window shows from now on is kept in framesShown_, until
    // stopRecordingFrames().
    void recordFrames() {
        recordingFrames_ = true;
        framesShown_.clear();
    }
    void stopRecordingFrames() { recordingFrames_ = false; }
    void keepTheShownFrame() {
        const auto shown = backend_->shownFrame();
        if (recordingFrames_ && shown && (framesShown_.empty() || framesShown_.back() != shown))
            framesShown_.push_back(shown);
    }
    void TearDown() override {
        if (backend_) backend_->detach();
        backend_.reset();
        if (display_) XCloseDisplay(display_);
    }
    // A client program's microphone: the spoken phrase count times, each a period apart
    // (its own length and half a second when none is given), as "<name>-in.wav" in
    // the data folder; its path, or an empty one when the phrase could not be made.
    static std::filesystem::path microphoneInput(const std::string& name, int count, double period = 0) {
        constexpr int32_t rate = 16000;
        const auto phrase = test::speechSample(rate);
        if (phrase.empty()) return {};
        if (period <= 0) period = double(phrase.size()) / rate + 0.5;
        const auto path = test::dataFolder() / (name + "-in.wav");
        if (!kit::audio::WavFile::write(path, {rate, 1, test::repeatedPhrase(phrase, rate, count, period)})) return {};
        return path;
    }
    // Another user's client program, its microphone fed from "<name>-in.wav" in the data
    // folder (see microphoneInput), registered and signed in; null, with the failure
    // recorded, when it could not sign in. Called before the window's clock moves on,
    // so that the program's proofs fall within the login server's time window.
    static std::unique_ptr<test::ClientProgram> signedInSpeaker(const std::string& name) {
        auto speaker = std::make_unique<test::ClientProgram>(
            name, (test::dataFolder() / "testnet-resources").string(),
            std::vector<std::string>{"--audio-in", (test::dataFolder() / (name + "-in.wav")).string()});
        const auto error = speaker->registerAndSignIn(name);
        if (error.empty()) return speaker;
        ADD_FAILURE() << error;
        return nullptr;
    }
    // The window's client sends and takes voice as datagrams on either network, as
    // the client programs do, instead of down its TCP pipe.
    static void letVoiceGoAsDatagrams() {
        TovikConfig::get()->setTcpOnlyWiFi(false);
        TovikConfig::get()->setTcpOnlyMobile(false);
    }
    // The channel the request line makes on testnet's control, as testnet --control
    // makes it; false, with the failure recorded, when the network made none.
    bool madeByTheNetwork(const std::string& request) {
        const auto answer = answerOfTheNetwork(request);
        if (answer.value("ok", false)) return true;
        ADD_FAILURE() << "the network made no channel of " << request << ": " << answer.dump();
        return false;
    }
    // The answer of testnet's control to the request line, as testnet --control answers
    // it; null when none came.
    nlohmann::json answerOfTheNetwork(const std::string& request) {
        testnet::NetworkControl network(*ui_->network());
        nlohmann::json answer;
        network.reader().handle(request, [&](const std::string& line) { answer = nlohmann::json::parse(line); });
        test::eventually([&] { return !answer.is_null(); });
        return answer;
    }
    // The owner's channel, in the login servers' directory and served from a location
    // of the network's own.
    std::shared_ptr<testnet::ChannelLocation> serveChannel(const std::string& name, const std::string& owner,
                                                           int options) {
        testnet::LoginChannel channel;
        channel.owner = owner;
        ui_->network()->loginServers().channels()->add(name, channel);
        return ui_->network()->servedChannels().serve(name, owner, options);
    }
    // Pumps the window and the main loop until the condition holds, the manual clock
    // stepping on now and then for the sign-in's timers; real time is the bound.
    bool pumpUntil(const std::function<bool()>& done, double seconds = test::kHangBoundSeconds) {
        const auto end = Steady::now() + std::chrono::duration<double>(seconds);
        auto nextStep = Steady::now() + std::chrono::milliseconds(100);
        while (Steady::now() < end) {
            XSync(display_, False);
            backend_->pumpOnce();
            keepTheShownFrame();
            ui_->pump();
            if (done()) return true;
            if (Steady::now() >= nextStep) {
                kit::Clock::advance(0.5);
                nextStep = Steady::now() + std::chrono::milliseconds(100);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    // Pumps the window and the main loop until the condition holds, the clock held: for
    // a web request on its way, whose time-out runs on the manual clock.
    bool pumpWithTheClockHeldUntil(const std::function<bool()>& done, double seconds = test::kHangBoundSeconds) {
        return test::eventually(
            [&] {
                XSync(display_, False);
                backend_->pumpOnce();
                keepTheShownFrame();
                ui_->pump();
                return done();
            },
            seconds);
    }
    // Pumps the window and the main loop until the condition holds, the manual clock
    // keeping pace with real time as a person's clock does; real time is the bound.
    bool pumpAtRealPaceUntil(const std::function<bool()>& done, double seconds) {
        auto last = Steady::now();
        return test::eventually(
            [&] {
                XSync(display_, False);
                backend_->pumpOnce();
                keepTheShownFrame();
                ui_->pump();
                const auto now = Steady::now();
                kit::Clock::advance(std::chrono::duration<double>(now - last).count());
                last = now;
                if (done()) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return false;
            },
            seconds);
    }
    // The clock moved on a second in small steps, for the animations (the busy
    // overlay fading out) and short waits to end. The pumps hold the clock: on a
    // loaded machine pumpUntil's own steps would move it several seconds, past
    // timers such as a picture bar's hiding.
    void settle() {
        for (int i = 0; i < 10; ++i) {
            kit::Clock::advance(0.1);
            pumpWithTheClockHeldUntil([] { return false; }, 0.02);
        }
    }
    // Notes an input for the failure's account: the real seconds since the test began,
    // the manual clock and the place in the window's points.
    void noteInput(const std::string& what, std::optional<kit::Point> at = std::nullopt) {
        const double seconds = std::chrono::duration<double>(Steady::now() - began_).count();
        std::string line = fmt::format("[{:6.1f} s, clock {:.2f}] {}", seconds, kit::Clock::now(), what);
        if (at) line += fmt::format(" at {:.1f},{:.1f}", at->x, at->y);
        inputs_.push_back(std::move(line));
    }
    void moveTo(kit::Point p) {
        const kit::Rect w = backend_->window().desktopFrame();
        const double f = backend_->window().factor();
        XTestFakeMotionEvent(display_, -1, int(w.x() + p.x * f), int(w.y() + p.y * f), 0);
        XFlush(display_);
    }
    // Until the window, mapped, has the pointer and a fake press reaches it: the trial
    // clicks land at `at`, a place of the shown screen where a click does nothing.
    void waitForPointer(kit::Point at = {160, 540}) {
        static bool released = false;
        SDL_AddEventWatch(&WindowProgramFixture::watchReleased, &released);
        for (int i = 0; i < 20 && !released; ++i) {
            pumpUntil(
                [&] {
                    moveTo(at);
                    return SDL_GetMouseFocus() != nullptr;
                },
                3);
            noteInput("trial click", at);
            XTestFakeButtonEvent(display_, 1, True, 0);
            XTestFakeButtonEvent(display_, 1, False, 0);
            XFlush(display_);
            pumpUntil([&] { return released; }, 0.1);
        }
        SDL_DelEventWatch(&WindowProgramFixture::watchReleased, &released);
        ASSERT_TRUE(released);
    }
    static int watchReleased(void* released, SDL_Event* event) {
        if (event->type == SDL_MOUSEBUTTONUP) *static_cast<bool*>(released) = true;
        return 0;
    }
    // A drag with the mouse on the desktop, the clock moving with it by its steps alone
    // (a loaded machine's pumps do not stretch it into a press that stays).
    void drag(kit::Point from, kit::Point to, int steps = 8) {
        noteInput(fmt::format("drag (to {:.1f},{:.1f})", to.x, to.y), from);
        const auto pause = [&](double seconds) { pumpWithTheClockHeldUntil([] { return false; }, seconds); };
        moveTo(from);
        pause(0.05);
        XTestFakeButtonEvent(display_, 1, True, 0);
        XFlush(display_);
        pause(0.05);
        for (int i = 1; i <= steps; ++i) {
            kit::Clock::advance(0.03);
            moveTo({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
            pause(0.03);
        }
        XTestFakeButtonEvent(display_, 1, False, 0);
        XFlush(display_);
        pause(0.05);
    }
    // The mouse pressed at the point and held for the seconds, the clock moving on in
    // small steps, then let go; whileHeld, when given, runs just before the release.
    void holdFor(kit::Point at, double seconds, const std::function<void()>& whileHeld = nullptr) {
        noteInput(fmt::format("press held {:.2f} s", seconds), at);
        const auto pause = [&](double real) { pumpWithTheClockHeldUntil([] { return false; }, real); };
        moveTo(at);
        pause(0.05);
        XTestFakeButtonEvent(display_, 1, True, 0);
        XFlush(display_);
        pause(0.05);
        for (double held = 0; held < seconds; held += 0.05) {
            kit::Clock::advance(0.05);
            pause(0.02);
        }
        if (whileHeld) whileHeld();
        XTestFakeButtonEvent(display_, 1, False, 0);
        XFlush(display_);
        pause(0.05);
    }
    // The mouse wheel turned a notch up (towards the top of what scrolls) or down at a
    // point of the window.
    void wheelNotch(kit::Point at, bool up) {
        noteInput(up ? "wheel up" : "wheel down", at);
        moveTo(at);
        pumpUntil([] { return false; }, 0.05);
        const unsigned int button = up ? 4 : 5;
        XTestFakeButtonEvent(display_, button, True, 0);
        XTestFakeButtonEvent(display_, button, False, 0);
        XFlush(display_);
        pumpUntil([] { return false; }, 0.05);
    }
    // A click with the mouse at a point of the window, the clock moving with it; or
    // held, for a click that must come before a timer of the screen runs out.
    void click(kit::Point at, bool holdTheClock = false) {
        noteInput(holdTheClock ? "click, the clock held" : "click", at);
        const auto pause = [&] {
            if (holdTheClock)
                pumpWithTheClockHeldUntil([] { return false; }, 0.05);
            else
                pumpUntil([] { return false; }, 0.05);
        };
        moveTo(at);
        pause();
        XTestFakeButtonEvent(display_, 1, True, 0);
        XFlush(display_);
        pause();
        XTestFakeButtonEvent(display_, 1, False, 0);
        XFlush(display_);
        pause();
    }
    // The strongest contrast between a pixel of the screen inside the rectangle (in the
    // window's points) and the colour: 3 or more where a control shows (WCAG's measure
    // for the parts of a control), 4.5 or more where text reads, about 1 where only the
    // colour lies.
    double strongestContrastIn(const kit::Rect& rect, const kit::Color& behind) const {
        const auto screen = ui_->screenshot();
        double strongest = 1;
        for (double y = rect.y(); y < rect.y() + rect.height(); y += 0.5)
            for (double x = rect.x(); x < rect.x() + rect.width(); x += 0.5) {
                const kit::Pixel p = screen->pixelAtPoint({x, y});
                strongest = std::max(strongest, test::contrast(kit::Color::rgb255(p.red, p.green, p.blue), behind));
            }
        return strongest;
    }
    // How an icon's glyph stands out from what lies right under it, as a control's part
    // does (3 or more): the contrast of the lightest and the darkest pixel the screen
    // shows inside the icon, 3 points in from its edges.
    double glyphContrastOf(const kit::ui::View& icon) const {
        const auto screen = ui_->screenshot();
        const kit::Rect rect = inWindow(icon);
        double lightest = 0, darkest = 1;
        for (double y = rect.y() + 3; y < rect.y() + rect.height() - 3; y += 0.5)
            for (double x = rect.x() + 3; x < rect.x() + rect.width() - 3; x += 0.5) {
                const kit::Pixel p = screen->pixelAtPoint({x, y});
                const double l = test::luminance(kit::Color::rgb255(p.red, p.green, p.blue));
                lightest = std::max(lightest, l);
                darkest = std::min(darkest, l);
            }
        return (lightest + 0.05) / (darkest + 0.05);
    }
    // The view's bounds in the window's points.
    static kit::Rect inWindow(const kit::ui::View& view) { return view.convertRectToView(view.bounds(), nullptr); }
    // Whether the shown rows reach the table's bottom (or the list's last row shows
    // whole above it): no blank where rows should be.
    static testing::AssertionResult rowsFill(const kit::ui::TableView& table) {
        const auto rows = table.indexPathsForVisibleRows();
        if (rows.empty()) return testing::AssertionFailure() << "no row shows";
        const kit::Rect shown = inWindow(table);
        const kit::Rect last = inWindow(*table.cellForRowAtIndexPath(rows.back()));
        const double bottom = shown.y() + shown.height() - table.contentInset.bottom;
        if (last.y() + last.height() >= bottom - 0.5) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the last row shown, " << rows.back().row << ", ends at "
                                           << last.y() + last.height() << ", blank down to " << bottom;
    }
    // The middle of the view, in the window's points.
    static kit::Point centreOf(const std::shared_ptr<kit::ui::View>& view) {
        return centreOf(view->convertRectToView(view->bounds(), nullptr));
    }
    static kit::Point centreOf(const kit::Rect& rect) {
        return kit::Point{rect.x() + rect.width() / 2, rect.y() + rect.height() / 2};
    }
    // The middle of the view in the window's points; none while it is not in a window.
    static std::optional<kit::Point> centreOfShown(const std::shared_ptr<kit::ui::View>& view) {
        if (!view || !view->window()) return std::nullopt;
        return centreOf(view);
    }
    // Clicks on the view until `shown` holds, each click and the wait after it with the
    // clock held: for what hides again by itself after a while (a picture's bar), which
    // the pumps' own steps of the clock would hide before the next click. Whether it holds.
    bool clickWithTheClockHeldUntil(const std::shared_ptr<kit::ui::View>& view, const std::function<bool()>& shown) {
        return test::eventually([&] {
            if (shown()) return true;
            if (const auto at = centreOfShown(view)) click(*at, true);
            return pumpWithTheClockHeldUntil(shown, 2);
        });
    }
    // The label holds its whole text: one line its width holds (in the font it shows
    // in), or the wrapped lines its frame holds.
    static testing::AssertionResult showsWhole(const kit::ui::Label& label) {
        const double width = label.bounds().width(), height = label.bounds().height();
        const kit::Size needed =
            label.numberOfLines == 1
                ? kit::TextLayout::measure(label.text, label.fittedFont(), 0, kit::TextLayout::Lines::Single)
                : kit::TextLayout::measure(label.text, label.font, width, kit::TextLayout::Lines::Wrapped);
        if (needed.width <= width + 0.5 && needed.height <= height + 0.5) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "\"" << label.text << "\" needs " << needed.width << " x "
                                           << needed.height << " and has " << width << " x " << height;
    }
    // The wheel turned down over the point, notch by notch, until the text shows
    // between the bar (y 80) and the bottom bound, as a person scrolls a page to a row;
    // whether it came to show there.
    bool wheelToText(kit::Point over, const std::string& text, double bottom) {
        for (int notch = 0; notch < 30; ++notch) {
            const auto at = centreOfText(text);
            if (at && at->y > 80 && at->y < bottom) return true;
            wheelNotch(over, false);
            settle();
        }
        return false;
    }
    // The middle of the first shown view with the text, in the window's points.
    std::optional<kit::Point> centreOfText(const std::string& text) const {
        return centreOfShown(ui_->findByText(text));
    }
    // ann, with no contacts, signed in by the control and her options opened from the
    // menu: their stack; null, with the failure recorded, when a step failed.
    std::shared_ptr<kit::ui::NavigationController> annsOptions() {
        signInByTheControl("ann", R"({"clts":1,"contact_list":[]})");
        if (HasFatalFailure()) return nullptr;
        const auto deck = TovikAppDelegate::sharedInstance().menuController();
        if (!pumpUntil([&] { return deck->rootViewController() != nullptr; })) {
            ADD_FAILURE() << "no first screen\n" << ui_->tree();
            return nullptr;
        }
        waitForPointer();
        if (HasFatalFailure()) return nullptr;
        auto stack = optionsFromTheMenu(deck);
        if (!stack) ADD_FAILURE() << "no options\n" << ui_->tree();
        return stack;
    }
    // The profile of the user's own channel of that name as a person opens it for
    // editing: Channels from the menu (saved as the name), the row's picture clicked,
    // once the channel's details are in; null when it does not open.
    std::shared_ptr<ChannelProfileViewController> ownChannelsProfile(const std::shared_ptr<Slydeck>& deck,
                                                                    const std::string& channel, const char* saved) {
        if (!installsFromTheMenu<ChannelViewController>(deck, "title_channels", saved)) return nullptr;
        const auto stack = deck->rootViewController();
        std::shared_ptr<ChannelProfileViewController> profile;
        const bool opened = clickUntil(
            [&]() -> std::optional<kit::Point> {
                if (stack->topViewController() != stack->viewControllers().front()) return std::nullopt;
                for (const auto& cell : ui_->findAll<ChannelTableViewCell>())
                    if (cell->contactName() == channel) return centreOfShown(cell->buttonProfile);
                return std::nullopt;
            },
            [&] {
                kit::Clock::advance(0.1);
                profile = std::dynamic_pointer_cast<ChannelProfileViewController>(stack->topViewController());
                return profile && profile->isVisible() && profile->mode() == ChannelProfileViewController::kModeEdit &&
                       profile->channelDetailsReceived;
            });
        return opened ? profile : nullptr;
    }
    // Signed in as ann with no contacts, the profile of the channel found by the search
    // as a person finds it: Channels from the menu (saved as the name), add channel,
    // search, the name typed into the clicked field with the return key, and its row
    // clicked; null when a step fails.
    std::shared_ptr<ChannelProfileViewController> profileFoundBySearch(const std::string& channel, const char* saved) {
        const auto deck = signInToTheContacts("ann", R"({"clts":5,"contact_list":[]})");
        if (!deck) return nullptr;
        waitForPointer({160, 10});
        if (!installsFromTheMenu<ChannelViewController>(deck, "title_channels", saved)) return nullptr;
        const auto stack = deck->rootViewController();
        if (!clickTextFor<SelectChannelViewController>(*stack, SystemHelper::localize("button_add_channel")))
            return nullptr;
        settle();
        const auto search = clickTextFor<AddChannelViewController>(*stack, SystemHelper::localize("channel_search"));
        if (!search) return nullptr;
        settle();
        if (!clickView(search->searchBar())) return nullptr;
        typeKeys(channel + "\n");
        if (!pumpWithTheClockHeldUntil([&] { return !search->busy() && centreOfText(channel); })) return nullptr;
        const auto profile = clickTextFor<ChannelProfileViewController>(*stack, channel);
        if (profile) settle();
        return profile;
    }
    // A click on the menu's row titled by the key installs a screen of the kind at the
    // root, the menu closes and the screen is the visible one; saved as the name.
    template <class Screen>
    testing::AssertionResult installsFromTheMenu(const std::shared_ptr<Slydeck>& deck, const char* titleKey,
                                                 const char* saved) {
        if (!revealMenu(deck)) return testing::AssertionFailure() << "no menu\n" << ui_->tree();
        const auto row = centreOfText(SystemHelper::localize(titleKey));
        if (!row) return testing::AssertionFailure() << "no row " << titleKey << "\n" << ui_->tree();
        click(*row);
        const bool installed = pumpUntil(
            [&] {
                kit::Clock::advance(Slydeck::kSlideSeconds);
                const auto stack = deck->rootViewController();
                return stack && std::dynamic_pointer_cast<Screen>(stack->topViewController()) && !deck->leftVisible();
            });
        if (!installed) return testing::AssertionFailure() << titleKey << " installed nothing\n" << ui_->tree();
        if (Tovik::getVisibleScreen() != Screen::kScreenCode)
            return testing::AssertionFailure() << titleKey << ": the visible screen is " << Tovik::getVisibleScreen();
        ui_->saveScreen(saved);
        return testing::AssertionSuccess();
    }
    // The options from the menu, their history row, its keep switch clicked on, then
    // back to the options' first screen and Done, as a new user does; the switch's screen
    // saved as the name.
    void turnOnTheHistory(const std::shared_ptr<Slydeck>& deck, const char* saved) {
        const auto stack = optionsFromTheMenu(deck);
        ASSERT_TRUE(stack) << ui_->tree();
        const auto settings = pushedByRow<SettingsHistoryViewController>(stack, "title_history");
        ASSERT_TRUE(settings) << ui_->tree();
        const auto cell = std::dynamic_pointer_cast<SettingsTableViewCell>(
            settings->tableHistory()->cellForRowAtIndexPath({HistorySectionSwitches, 0}));
        ASSERT_NE(cell, nullptr) << ui_->tree();
        ASSERT_EQ(cell->labelTitle->text, SystemHelper::localize("label_keep_history"));
        ASSERT_FALSE(cell->switchEnable->isOn()) << "a new user keeps no history";
        ASSERT_TRUE(clickUntil([&]() -> std::optional<kit::Point> { return centreOf(cell->switchEnable); },
                               [] { return Tovik::getClient()->isHistoryAvailable() && Tovik::getClient()->getHistory(); }))
            << ui_->tree();
        ui_->saveScreen(saved);
        // Two steps, each waited for: the back arrow, then Done.
        ASSERT_TRUE(clickUntil([&] { return centreOfShown(ui_->findByIdentifier("button_back")); },
                               [&] {
                                   kit::Clock::advance(0.1);
                                   return std::dynamic_pointer_cast<SettingsViewController>(stack->topViewController()) !=
                                          nullptr;
                               }))
            << ui_->tree();
        ASSERT_TRUE(clickUntil(
            [&]() -> std::optional<kit::Point> {
                return centreOfBarButton(*stack->navigationBar(), SystemHelper::localize("button_done"));
            },
            [&] {
                kit::Clock::advance(0.1);
                return deck->presentedViewController() == nullptr;
            }))
            << ui_->tree();
    }

    // The menu's options row clicked: the options stack the deck presents, once the
    // options show; null when they do not.
    std::shared_ptr<kit::ui::NavigationController> optionsFromTheMenu(const std::shared_ptr<Slydeck>& deck) {
        if (!revealMenu(deck)) return nullptr;
        std::shared_ptr<kit::ui::NavigationController> stack;
        const bool shown = clickUntil(
            [&]() -> std::optional<kit::Point> {
                if (deck->presentedViewController()) return std::nullopt;
                return centreOfText(SystemHelper::localize("nav_options"));
            },
            [&] {
                stack = std::dynamic_pointer_cast<kit::ui::NavigationController>(deck->presentedViewController());
                return stack && std::dynamic_pointer_cast<SettingsViewController>(stack->topViewController()) &&
                       Tovik::getVisibleScreen() == SettingsViewController::kVisibleScreenCode;
            });
        return shown ? stack : nullptr;
    }
    // A click on the row titled by the key pushes a screen of the kind onto the stack and
    // it becomes the visible one (a lost click given again): that screen; null when it
    // does not.
    template <class Screen>
    std::shared_ptr<Screen> pushedByRow(const std::shared_ptr<kit::ui::NavigationController>& stack,
                                        const char* titleKey) {
        const auto before = stack->topViewController();
        std::shared_ptr<Screen> screen;
        const bool shown = clickUntil(
            [&]() -> std::optional<kit::Point> {
                if (stack->topViewController() != before) return std::nullopt;
                return centreOfText(SystemHelper::localize(titleKey));
            },
            [&] {
                screen = std::dynamic_pointer_cast<Screen>(stack->topViewController());
                return screen && Tovik::getVisibleScreen() == Screen::kVisibleScreenCode;
            });
        return shown ? screen : nullptr;
    }
    // A click on the text's view; then the stack's top screen of the kind, once it is there.
    // Clicks where `at` says (while it says somewhere) until done holds, each click
    // given a few seconds: a click lost while a screen still settled (a loaded
    // machine) is given again. Whether done came to hold within the hang bound.
    // A click that brought another screen up is not given again, as the next would
    // land in that screen: then done is waited for alone.
    bool clickUntil(const std::function<std::optional<kit::Point>()>& at, const std::function<bool()>& done) {
        return test::eventually([&] {
            if (done()) return true;
            const auto point = at();
            if (!point) return pumpUntil(done, 3);
            const auto before = screensShown();
            click(*point);
            if (pumpUntil(done, 3)) return true;
            return screensShown() != before && pumpUntil(done);
        });
    }
    // The screens from the window's root to the one on top: each presented screen, a
    // stack's top, a tab bar's chosen tab and a deck's front screen in turn.
    std::vector<const kit::ui::ViewController*> screensShown() const {
        std::vector<const kit::ui::ViewController*> chain;
        const auto window = kit::ui::Window::keyWindow();
        for (auto screen = window ? window->rootViewController() : nullptr; screen;) {
            chain.push_back(screen.get());
            if (auto presented = screen->presentedViewController())
                screen = presented;
            else if (const auto stack = std::dynamic_pointer_cast<kit::ui::NavigationController>(screen))
                screen = stack->topViewController();
            else if (const auto tabs = std::dynamic_pointer_cast<kit::ui::TabBarController>(screen))
                screen = tabs->selectedViewController();
            else if (const auto deck = std::dynamic_pointer_cast<Slydeck>(screen))
                screen = deck->getRootController();
            else
                break;
        }
        return chain;
    }
    // The picture viewer's first page once it shows its picture, then its options
    // button (shown with the details, which a click on the picture brings) clicked
    // until the options panel is up and `ready` holds: whether it came to.
    bool openThePictureOptions(const MediaViewController& viewer, const std::function<bool()>& ready) {
        std::shared_ptr<MediaPageViewController> page;
        if (!pumpUntil([&] {
                page = viewer.pageAt(0);
                return page && page->imagePhoto;
            }))
            return false;
        return clickUntil(
            [&]() -> std::optional<kit::Point> {
                if (ui_->findByIdentifier("label_image_options") == page->buttonOptions)
                    return centreOf(page->buttonOptions);
                return centreOf(page->imagePhoto);
            },
            [&] {
                kit::Clock::advance(0.1);
                return viewer.choiceShown() && ready();
            });
    }
    // The text clicked, given again while nothing was pushed, until a screen of the
    // kind is the stack's top: that screen; null when none comes.
    template <class Screen>
    std::shared_ptr<Screen> clickTextFor(const kit::ui::NavigationController& stack, const std::string& text) {
        const auto before = stack.topViewController();
        std::shared_ptr<Screen> screen;
        clickUntil(
            [&]() -> std::optional<kit::Point> {
                if (stack.topViewController() != before) return std::nullopt;
                return centreOfText(text);
            },
            [&] {
                screen = std::dynamic_pointer_cast<Screen>(stack.topViewController());
                return screen != nullptr;
            });
        return screen;
    }
    // Opens the left menu with a drag from the screen's left edge, as a person does,
    // unless it shows already: the edge also on the talk screen, which keeps the
    // deck's drags off the rest of itself (a message that comes in may bring it up
    // at any time). A drag lost on a loaded machine (its press reaching the window
    // with its first move, at one instant, reads as no speed) is given again.
    bool revealMenu(const std::shared_ptr<Slydeck>& deck) {
        if (deck->leftVisible()) return true;
        pumpUntil([&] { return deck->showingRoot() == false; }, 1);
        return test::eventually([&] {
            if (!deck->leftVisible()) drag({15, 300}, {175, 300});
            return pumpUntil(
                [&] {
                    kit::Clock::advance(Slydeck::kSlideSeconds);
                    return deck->leftVisible();
                },
                3);
        });
    }
    // The menu's status set as a person sets it: the menu (revealed unless it shows),
    // its status row clicked until the choices show the one of the key, then that
    // one clicked until the choices are gone.
    void chooseStatusInTheMenu(const std::shared_ptr<Slydeck>& deck, const char* key) {
        ASSERT_TRUE(revealMenu(deck)) << ui_->tree();
        const std::string chosen = SystemHelper::localize(key);
        ASSERT_TRUE(clickUntil(
            [&]() -> std::optional<kit::Point> {
                if (deck->presentedViewController()) return std::nullopt;
                return centreOfText(SystemHelper::localize("menu_change_status"));
            },
            [&] {
                kit::Clock::advance(0.1);
                return deck->presentedViewController() && centreOfText(chosen).has_value();
            }))
            << ui_->tree();
        settle();
        ASSERT_TRUE(clickUntil(
            [&]() -> std::optional<kit::Point> {
                return deck->presentedViewController() ? centreOfText(chosen) : std::nullopt;
            },
            [&] {
                kit::Clock::advance(0.1);
                return deck->presentedViewController() == nullptr;
            }))
            << ui_->tree();
    }
    // As tovik --window starts on a fresh home: the welcome stack in the window, then the launch.
    void launchAtWelcome() {
        auto& app = TovikAppDelegate::sharedInstance();
        app.window()->backgroundColor = kit::Color::whiteColor();
        app.showWelcomeScreen();
        app.window()->makeKeyAndVisible();
        backend_->attach();
        kit::Application::launch(app.handle(), nlohmann::json::object(), false);
        control_ = std::make_unique<ClientControl>(
            Tovik::getClient(), [](const std::string&) {}, [] {});
        ASSERT_TRUE(pumpUntil([&] { return backend_->shownFrame() != nullptr; }));
    }
    // Launched at the welcome screen, whose "existing account" button a click takes to
    // the sign-in form: the form once it shows its rows; null, with the failure
    // recorded, when a step failed.
    std::shared_ptr<SignInViewController> openSignInFromWelcome() {
        launchAtWelcome();
        if (HasFatalFailure()) return nullptr;
        ui_->window()->hidden = true;
        waitForPointer();
        if (!clickView(ui_->findByIdentifier("button_existing_account"))) {
            ADD_FAILURE() << ui_->tree();
            return nullptr;
        }
        std::shared_ptr<SignInViewController> form;
        const bool shown = pumpUntil([&] {
            kit::Clock::advance(0.1);
            form = std::dynamic_pointer_cast<SignInViewController>(
                TovikAppDelegate::sharedInstance().navController()->topViewController());
            return form && form->isVisible() && !form->arrayCachedCells.empty();
        });
        EXPECT_TRUE(shown) << ui_->tree();
        return shown ? form : nullptr;
    }
    // The form's rows clicked and typed into, each row's text then checked.
    template <class Form>
    void typeIntoRows(Form& form, const std::vector<std::pair<size_t, std::string>>& rows) {
        for (const auto& [row, text] : rows) {
            ASSERT_TRUE(clickView(form.arrayCachedCells.at(row)->textFieldInput)) << ui_->tree();
            typeKeys(text);
            EXPECT_EQ(form.valueForRow(form.arrayRows.at(row).type), text) << ui_->tree();
        }
    }
    // A click where the bar drew Continue (it draws its text buttons itself); false
    // when it drew none.
    bool clickContinue() {
        const auto at = centreOfBarButton(*TovikAppDelegate::sharedInstance().navController()->navigationBar(),
                                          [](const kit::ui::BarButtonItem& item) {
                                              return item.accessibilityIdentifier == "button_continue";
                                          });
        if (at) click(*at);
        return at.has_value();
    }
    // Launched, then signed in by the control's "signin" line with the contact list.
    void signInByTheControl(const std::string& username, const std::string& contactList) {
        testnet::LoginAccount account;
        account.passwordHash = StringHelper::md5hex("secret");
        account.buddyList = contactList;
        ui_->network()->loginServers().accounts()->add(username, account);
        launchAtWelcome();
        if (HasFatalFailure()) return;
        EXPECT_EQ(send({{"op", "signin"}, {"username", username}, {"password", "secret"}}).value("ok", false), true);
        ASSERT_TRUE(pumpUntil([] { return Tovik::getClient()->signedIn() && !Tovik::getClient()->signingIn(); }))
            << ui_->tree();
        // The sign-in's last step, which says signed in as it begins, has run too (its
        // completion event, the online status, the active contact): a block the command
        // thread runs after it. The window goes on meanwhile, as the step may post to it.
        const auto stepped = std::make_shared<std::atomic<bool>>(false);
        ASSERT_TRUE(Tovik::getClient()->getClientRunloop()->perform([stepped] { stepped->store(true); }));
        ASSERT_TRUE(pumpUntil([&] { return stepped->load(); })) << ui_->tree();
    }
    // Signed in by the control with the contact list, once the first list screen is
    // in place: a channel listed before it would make the channel list that screen,
    // installed over the talk screen. The deck the screens are in.
    std::shared_ptr<Slydeck> signInToTheContacts(const std::string& username, const std::string& contactList) {
        signInByTheControl(username, contactList);
        if (HasFatalFailure()) return nullptr;
        auto& app = TovikAppDelegate::sharedInstance();
        const auto deck = app.menuController();
        const bool shown = pumpUntil([&] {
            return app.window()->rootViewController() == deck && deck->rootViewController() != nullptr &&
                   Tovik::getVisibleScreen() == ContactsViewController::kScreenCode;
        });
        EXPECT_TRUE(shown) << ui_->tree();
        return shown ? deck : nullptr;
    }
    // The channel as its status would tell it: online at the location, with its key.
    // Not yet listed.
    static std::shared_ptr<Channel> channelAt(const testnet::ChannelLocation& location, const RsaKeyPairImpl& keys) {
        const auto channel = Channel::initWithName(location.username());
        channel->setStatus(ContactStatusOnline);
        channel->setPublicKey(keys.getKeyPublic());
        auto locations = std::make_shared<Contact::AddressQueue>();
        locations->add(std::make_shared<NetworkAddress>(location.location(10)));
        channel->setLocations(locations);
        return channel;
    }
    // A click on the talk screen's alert button: the composer the deck presents, once it
    // shows; null when it does not.
    std::shared_ptr<AlertMessageViewController> composerFromTheAlertButton(const std::shared_ptr<Slydeck>& deck,
                                                                           const TalkViewController& talk) {
        std::shared_ptr<AlertMessageViewController> composer;
        clickUntil([&]() -> std::optional<kit::Point> { return centreOfShown(talk.layout()->buttonAlert); },
                   [&] {
                       kit::Clock::advance(0.1);
                       const auto stack =
                           std::dynamic_pointer_cast<kit::ui::NavigationController>(deck->presentedViewController());
                       composer = stack ? std::dynamic_pointer_cast<AlertMessageViewController>(stack->topViewController())
                                        : nullptr;
                       return composer && composer->isVisible();
                   });
        return composer && composer->isVisible() ? composer : nullptr;
    }
    // A click on the contacts' add button: true once the chooser of ways to add a
    // contact shows on top of the stack.
    bool chooserFromTheAddButton(const kit::ui::NavigationController& stack, const ContactsViewController& contacts) {
        return clickUntil([&]() -> std::optional<kit::Point> { return centreOfShown(contacts.buttonAddContact()); },
                          [&] {
                              kit::Clock::advance(0.1);
                              return std::dynamic_pointer_cast<SelectContactViewController>(stack.topViewController()) &&
                                     stack.topViewController()->isVisible();
                          });
    }
    // The control's "select" of the listed channel, then its talk screen on the deck's
    // top, once visible; null when it does not show.
    std::shared_ptr<TalkViewController> talkScreenOf(const std::shared_ptr<Slydeck>& deck, const std::string& channel) {
        EXPECT_EQ(send({{"op", "select"}, {"channel", channel}}).value("ok", false), true);
        std::shared_ptr<TalkViewController> talk;
        const bool shown = pumpUntil([&] {
            kit::Clock::advance(kFastSeconds);
            talk = std::dynamic_pointer_cast<TalkViewController>(deck->rootViewController()->topViewController());
            return talk != nullptr && Tovik::getVisibleScreen() == ScreenNameTable::kTalkScreen;
        });
        return shown ? talk : nullptr;
    }
    // olga signed in with datagrams allowed, owning the channel served at the location
    // (shaped further by ownerSetUp before it is listed), on its talk screen; the
    // talk screen is null when a step failed.
    struct OwnersTalkScreen {
        std::shared_ptr<Slydeck> deck;
        std::shared_ptr<TalkViewController> talk;
        std::shared_ptr<Channel> channel;
    };
    OwnersTalkScreen olgasTalkScreenOf(const testnet::ChannelLocation& location, const RsaKeyPairImpl& keys,
                                       const std::function<void(Channel&)>& ownerSetUp) {
        letVoiceGoAsDatagrams();
        OwnersTalkScreen screen;
        screen.deck = signInToTheContacts("olga", R"({"clts":5,"contact_list":[]})");
        if (!screen.deck) return screen;
        screen.channel = channelAt(location, keys);
        screen.channel->setOwner("olga");
        screen.channel->setIsMine(true);
        ownerSetUp(*screen.channel);
        EXPECT_TRUE(Tovik::getClient()->getContactList()->add(screen.channel));
        screen.talk = talkScreenOf(screen.deck, location.username());
        EXPECT_NE(screen.talk, nullptr) << ui_->tree();
        return screen;
    }
    // The signed-in user's channel, made as the create screen makes it: the channel of
    // the type (ChannelProfileViewController's numbers) on the login servers, then its
    // profile with pictures open to anyone and the web site; once it is listed and
    // online; null, with the failure recorded, when it is not.
    std::shared_ptr<Channel> madeChannel(const std::string& name, const std::string& password, int type,
                                         const std::string& website = "") {
        const auto client = Tovik::getClient();
        client->createChannel(name, "Morning news", password, type);
        std::shared_ptr<Channel> channel;
        if (!pumpUntil([&] {
                const auto list = Tovik::getContactList();
                channel = list ? list->getChannel(name) : nullptr;
                return channel && channel->isOnline();
            })) {
            ADD_FAILURE() << "the channel made is not online\n" << ui_->tree();
            return nullptr;
        }
        auto profile = ChannelProfile::initWithContactName(name);
        profile->setContactType(1);
        profile->setExplicit(true);
        profile->setImageMessageType("open");
        profile->setRequiresVerifiedEmail(false);
        profile->setRequiresVerifiedPhone("never");
        profile->setWebsite(website);
        client->updateProfile(profile, std::nullopt, std::nullopt, std::nullopt, false, false);
        if (!pumpUntil([&] { return ui_->network()->profileServer().profile(name, true).has_value(); })) {
            ADD_FAILURE() << "no profile on the profile server";
            return nullptr;
        }
        return channel;
    }
    // What olgaOnHerChannel() brought up; from the step that failed on, null.
    struct OwnedChannel {
        std::shared_ptr<Slydeck> deck;
        std::shared_ptr<Channel> channel;
        std::shared_ptr<TalkViewController> talk;
    };
    // olga signed in with no contacts, her channel made as madeChannel() makes it, and
    // its talk screen shown, the pointer still; each failed step recorded.
    OwnedChannel olgaOnHerChannel(const std::string& name, const std::string& password, int type,
                                  const std::string& website = "") {
        letVoiceGoAsDatagrams();
        OwnedChannel owned;
        owned.deck = signInToTheContacts("olga", R"({"clts":5,"contact_list":[]})");
        EXPECT_NE(owned.deck, nullptr);
        if (!owned.deck) return owned;
        owned.channel = madeChannel(name, password, type, website);
        if (!owned.channel) return owned;
        owned.talk = talkScreenOf(owned.deck, name);
        EXPECT_NE(owned.talk, nullptr) << ui_->tree();
        if (owned.talk) waitForPointer();
        return owned;
    }
    // The talk screen's eye clicked: the channel's tab bar, once on top; null when it
    // does not show.
    std::shared_ptr<kit::ui::TabBarController> tabsFromTheEye(const std::shared_ptr<Slydeck>& deck) {
        if (!clickView(ui_->findByIdentifier("button_eye"))) return nullptr;
        std::shared_ptr<kit::ui::TabBarController> tabs;
        pumpUntil([&] {
            kit::Clock::advance(0.1);
            tabs = std::dynamic_pointer_cast<kit::ui::TabBarController>(deck->rootViewController()->topViewController());
            return tabs != nullptr;
        });
        return tabs;
    }
    // A click on the tab whose stack begins with a screen of the kind (the bar has a
    // history tab only while history is on, so tabs are found by their screens),
    // given again while a flip still takes the clicks: that tab's stack, once
    // selected and holding what `shown` waits for; null when there is no such tab or
    // it does not show.
    template <class Screen>
    std::shared_ptr<kit::ui::NavigationController> clickTabOf(
        kit::ui::TabBarController& tabs,
        const std::function<bool(const kit::ui::NavigationController&)>& shown = nullptr) {
        const auto& screens = tabs.viewControllers();
        const auto found = std::find_if(screens.begin(), screens.end(), [](const auto& tab) {
            const auto tabStack = std::dynamic_pointer_cast<kit::ui::NavigationController>(tab);
            return tabStack && !tabStack->viewControllers().empty() &&
                   std::dynamic_pointer_cast<Screen>(tabStack->viewControllers().front());
        });
        if (found == screens.end()) return nullptr;
        const size_t index = size_t(found - screens.begin());
        const auto& bar = tabs.tabBar();
        const double width = bar->bounds().width() / double(screens.size());
        const auto at = bar->convertPointToView({width * (double(index) + 0.5), bar->bounds().height() / 2}, nullptr);
        std::shared_ptr<kit::ui::NavigationController> stack;
        const bool selected = pumpUntil([&] {
            kit::Clock::advance(0.1);
            if (tabs.selectedIndex() != index) click(at);
            stack = std::dynamic_pointer_cast<kit::ui::NavigationController>(tabs.selectedViewController());
            return tabs.selectedIndex() == index && stack && (!shown || shown(*stack));
        });
        return selected ? stack : nullptr;
    }
    // The channel profile's tab clicked until `ready` holds of the profile on top of its
    // stack: that stack, with the profile in `profile`; null when it does not show.
    std::shared_ptr<kit::ui::NavigationController> channelProfileTab(
        kit::ui::TabBarController& tabs, std::shared_ptr<ChannelProfileViewController>& profile,
        const std::function<bool(const ChannelProfileViewController&)>& ready) {
        return clickTabOf<ChannelProfileViewController>(tabs, [&](const kit::ui::NavigationController& tab) {
            profile = std::dynamic_pointer_cast<ChannelProfileViewController>(tab.topViewController());
            return profile && ready(*profile);
        });
    }
    // clickTabOf() until its stack shows a screen of the kind on top, visible: that screen.
    template <class Screen>
    std::shared_ptr<Screen> clickTabShowing(kit::ui::TabBarController& tabs) {
        std::shared_ptr<Screen> screen;
        const auto stack = clickTabOf<Screen>(tabs, [&](const kit::ui::NavigationController& tab) {
            screen = std::dynamic_pointer_cast<Screen>(tab.topViewController());
            return screen && screen->isVisible();
        });
        return stack ? screen : nullptr;
    }
    // The middle of the button the bar draws itself (its text buttons have no view of
    // their own) that the test picks, in the window's points; nothing when it draws none.
    static std::optional<kit::Point> centreOfBarButton(const kit::ui::NavigationBar& bar,
                                                       const std::function<bool(const kit::ui::BarButtonItem&)>& picked) {
        for (const auto& drawn : bar.drawnButtons())
            if (picked(*drawn.item)) return centreOf(bar.convertRectToView(drawn.frame, nullptr));
        return std::nullopt;
    }
    static std::optional<kit::Point> centreOfBarButton(const kit::ui::NavigationBar& bar, const std::string& title) {
        return centreOfBarButton(bar, [&title](const kit::ui::BarButtonItem& item) { return item.title == title; });
    }
    // From the options on the stack: Alert sounds, then its last row, the customize row
    // (the page dragged up until it shows): the custom alerts screen once it has listed
    // its sounds; null, with the failure recorded, when a step failed.
    std::shared_ptr<CustomAlertsViewController> customAlertsFromTheOptions(
        const std::shared_ptr<kit::ui::NavigationController>& stack) {
        if (!pushedByRow<SettingsAudioAlertsViewController>(stack, "audio_alerts_title")) {
            ADD_FAILURE() << "no alert sounds\n" << ui_->tree();
            return nullptr;
        }
        const std::string customize = SystemHelper::localize("label_customize_alerts");
        for (int i = 0; i < 4 && !(centreOfText(customize) && centreOfText(customize)->y < 500); ++i) {
            drag({160, 480}, {160, 160});
            settle();
        }
        const auto alerts = clickTextFor<CustomAlertsViewController>(*stack, customize);
        if (!alerts || !pumpUntil([&] { return !alerts->busy(); })) {
            ADD_FAILURE() << "no custom alerts\n" << ui_->tree();
            return nullptr;
        }
        settle();
        return alerts;
    }
    // On the about screen, the mouse held down with Ctrl (three fingers) over the version
    // for the press's 2 s: the log viewer it pushes; null when none comes.
    std::shared_ptr<DebugViewController> logViewerFromTheAbout(const kit::ui::NavigationController& stack,
                                                               const AboutViewController& about) {
        noteInput("Ctrl-press", centreOf(about.labelVersion()));
        moveTo(centreOf(about.labelVersion()));
        pumpUntil([] { return false; }, 0.05);
        const KeyCode control = XKeysymToKeycode(display_, XK_Control_L);
        XTestFakeKeyEvent(display_, control, True, 0);
        XTestFakeButtonEvent(display_, 1, True, 0);
        XFlush(display_);
        pumpUntil([] { return false; }, 0.1);
        kit::Clock::advance(AboutViewController::kLongPressSeconds + 0.1);
        std::shared_ptr<DebugViewController> viewer;
        pumpUntil(
            [&] { return (viewer = std::dynamic_pointer_cast<DebugViewController>(stack.topViewController())) != nullptr; },
            5);
        XTestFakeButtonEvent(display_, 1, False, 0);
        XTestFakeKeyEvent(display_, control, False, 0);
        XFlush(display_);
        return viewer;
    }
    // A click on the bar's drawn button with the title; false when the bar shows none.
    bool clickBarButtonTitled(const kit::ui::NavigationBar& bar, const std::string& title) {
        const auto at = centreOfBarButton(bar, title);
        if (at) click(*at);
        return at.has_value();
    }
    // A click in the middle of the view; false when it does not show.
    bool clickView(const std::shared_ptr<kit::ui::View>& view) {
        if (!view || !view->window()) return false;
        click(centreOf(view));
        return true;
    }
    // From the open moderator tools: a click on the mute row's duration button, then on
    // the hour in the chooser it opens; false when either does not show.
    bool clickMuteForAnHour() { return clickView(hourOfTheOpenedMuteDurations()); }
    // The mute row's duration button clicked: the hour's button once the durations
    // show, or null.
    std::shared_ptr<kit::ui::View> hourOfTheOpenedMuteDurations() {
        return durationOpenedBy("menu_mute_duration", "voice_over_duration_1_hour");
    }
    // A row's clock (by the string table's key of its label) clicked: the duration's
    // button of that key once the durations show in the row, or null.
    std::shared_ptr<kit::ui::View> durationOpenedBy(const std::string& clock, const std::string& duration) {
        if (!clickView(ui_->findByLabel(SystemHelper::localize(clock)))) return nullptr;
        std::shared_ptr<kit::ui::View> shown;
        pumpUntil([&] {
            shown = ui_->findByLabel(SystemHelper::localize(duration));
            return shown != nullptr;
        }, 5);
        return shown;
    }
    // A click on the bar's drawn button of the identifier; false when the bar shows none.
    bool clickBarButton(const kit::ui::NavigationController& stack, const std::string& identifier) {
        const auto at = centreOfBarButton(*stack.navigationBar(), [&identifier](const kit::ui::BarButtonItem& item) {
            return item.accessibilityIdentifier == identifier;
        });
        if (at) click(*at);
        return at.has_value();
    }
    // A client program's control blocks the thread that asks it: the call runs on a
    // thread of its own while the window and the main loop go on, so that this
    // client answers the network meanwhile. Its answer.
    template <class Call>
    auto whilePumping(Call call) {
        auto answer = std::async(std::launch::async, call);
        pumpUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                  test::kHangBoundSeconds + 30);
        return answer.get();
    }
    // Whether the check, which asks a program, holds within the hang bound: asked
    // again every 50 ms while the window goes on.
    bool holdsWhilePumping(const std::function<bool()>& check) {
        return whilePumping([&] {
            return test::eventually([&] {
                if (check()) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return false;
            });
        });
    }
    // Another user's client joins the channel and has it online: it opens it once the
    // supernode has told it the channel's status.
    void joinsWithItOnline(test::ClientProgram& client, const std::string& channel) {
        ASSERT_TRUE(whilePumping([&] { return test::ok(client.send({{"op", "channeladd"}, {"channel", channel}})); }))
            << client.log();
        ASSERT_TRUE(holdsWhilePumping(
            [&] { return client.send({{"op", "select"}, {"channel", channel}}).value("online", false); }))
            << client.log();
    }
    // The text typed key by key on the keyboard, shifted where the key's plain level lacks
    // it; a line break is the Return key.
    void typeKeys(const std::string& text) {
        noteInput(fmt::format("keys \"{}\"", text));
        const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
        for (const char c : text) {
            const KeySym sym = c == '@'    ? XK_at
                               : c == '.'  ? XK_period
                               : c == '-'  ? XK_minus
                               : c == '\n' ? XK_Return
                                           : KeySym(c);
            const KeyCode code = XKeysymToKeycode(display_, sym);
            const bool shifted = XkbKeycodeToKeysym(display_, code, 0, 0) != sym;
            if (shifted) XTestFakeKeyEvent(display_, shift, True, 0);
            XTestFakeKeyEvent(display_, code, True, 0);
            XTestFakeKeyEvent(display_, code, False, 0);
            if (shifted) XTestFakeKeyEvent(display_, shift, False, 0);
            XFlush(display_);
            pumpUntil([] { return false; }, 0.03);
        }
    }
    // The menu button of the screen on top (a drag where it has none) opens the menu,
    // whose header row opens the grid (a click while the screens still settle is
    // tried again); then the tile of the account named so is clicked.
    void clickTileOfTheGrid(const std::shared_ptr<Slydeck>& deck, const std::string& name) {
        openTheGridShowing(deck, name);
        if (HasFatalFailure()) return;
        ui_->saveScreen("window-accounts-grid-" + name);
        ASSERT_TRUE(clickView(ui_->findByText(name))) << ui_->tree();
    }
    // The menu, then its header row: the accounts grid open, once it shows the text.
    void openTheGridShowing(const std::shared_ptr<Slydeck>& deck, const std::string& text) {
        const auto menu = deck->leftViewController();
        for (int attempt = 0; attempt < 5 && !menu->gridOpen(); ++attempt) {
            pumpUntil([] { return false; }, 0.5);
            if (!menu->layout()->buttonAll->window()) {
                if (!clickView(ui_->findByIdentifier("button_navigation"))) revealMenu(deck);
                pumpUntil([&] {
                    kit::Clock::advance(Slydeck::kSlideSeconds);
                    return menu->layout()->buttonAll->window() != nullptr && deck->leftVisible();
                }, 3);
                continue;
            }
            clickView(menu->layout()->buttonAll);
            pumpUntil([&] {
                kit::Clock::advance(LeftNavigationViewController::kGridSeconds);
                return menu->gridOpen();
            }, 2);
        }
        ASSERT_TRUE(pumpUntil([&] { return menu->gridOpen() && ui_->findByText(text) != nullptr; }))
            << menu->gridOpen() << ui_->tree();
    }
    // Names the step the test waits in now, with the real seconds since it began, on
    // stderr (unbuffered): a run killed at its time-out still tells where it hung.
    void step(const std::string& what) const {
        const double seconds = std::chrono::duration<double>(Steady::now() - began_).count();
        std::fprintf(stderr, "[%6.1f s] %s\n", seconds, what.c_str());
    }
    // One request on the control, as a line on its input; its reply.
    nlohmann::json send(nlohmann::json request) {
        request["id"] = ++id_;
        auto reply = std::make_shared<nlohmann::json>();
        control_->reader().handle(request.dump(),
                                  [reply](const std::string& line) { *reply = nlohmann::json::parse(line); });
        pumpUntil([&] { return !reply->is_null(); });
        return *reply;
    }


    const Steady::time_point began_ = Steady::now();
    test::XvfbServer server_;
    std::vector<std::string> inputs_;  // see noteInput; told by ui_ as it goes, so made before it
    std::unique_ptr<test::UiHarness> ui_;
    Display* display_ = nullptr;
    std::shared_ptr<kit::ui::WindowBackend> backend_;
    bool recordingFrames_ = false;
    std::vector<std::shared_ptr<kit::Image>> framesShown_;
    std::unique_ptr<ClientControl> control_;
    int id_ = 0;
};

}  // namespace tovik
