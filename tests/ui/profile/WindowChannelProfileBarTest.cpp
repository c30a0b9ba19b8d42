// The profile of a channel the network serves, in the client's window, as a person
// uses it with the mouse. The owner of the moderated cafe, which has no profile on the
// network, opens it from the channels tab and from its talk screen's eye with the
// history on: wherever its picture bar shows, also back from a choice screen, its
// camera opens the picture's choices, its share button the share screen and its QR
// button the code; a click on the picture while the bar slides out brings it back;
// over a dark picture she picks, the bar's icons read; and while nothing changed she is
// offered no Save. A member finds lobby by the search; its bar hides itself after five
// seconds, and a click where the top users' tile was then brings the bar back and the
// next one opens the top users, with the reputation the network's control gave them.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "foundation/SystemHelper.h"
#include "kit/camera/QrCode.h"
#include "kit/graphics/Image.h"
#include "kit/media/PhotoLibrary.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TableView.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/channels/TopUsersViewController.h"
#include "ui/common/SelectionViewController.h"
#include "ui/history/HistoryExViewController.h"
#include "ui/profile/ChannelProfileViewController.h"
#include "ui/profile/ShareChannelViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

class WindowChannelProfileBarTest : public WindowProgramFixture {
protected:
    // olga signed in, owning the moderated channel cafe that the network serves and
    // that has no profile there, listed and online; the deck the screens are in.
    std::shared_ptr<Slydeck> olgaWithCafe() {
        if (!madeByTheNetwork(R"({"op":"channel","name":"cafe","owner":"olga","moderated":true})")) return nullptr;
        const auto deck = signInToTheContacts("olga", R"({"clts":5,"contact_list":[]})");
        if (!deck) return nullptr;
        EXPECT_EQ(send({{"op", "channeladd"}, {"channel", "cafe"}}).value("ok", false), true);
        const bool online = pumpUntil([] {
            const auto cafe = Tovik::getContactList()->getChannel("cafe");
            return cafe && cafe->isOnline();
        });
        EXPECT_TRUE(online) << ui_->tree();
        waitForPointer({160, 10});
        return online && !HasFatalFailure() ? deck : nullptr;
    }
    // cafe's profile, opened by olga, with a picture of that colour just picked from
    // the library (not yet saved); null when a step fails.
    std::shared_ptr<ChannelProfileViewController> cafesProfileWithANewPicture(const kit::Color& colour) {
        test::allowThePhotoLibrary();
        bool saved = false;
        kit::PhotoLibrary::saveImage(kit::Image::filled({400, 400}, colour), [&saved](const std::string&) { saved = true; });
        const auto deck = olgaWithCafe();
        if (!deck || !pumpUntil([&] { return saved; })) return nullptr;
        const auto profile = cafeFromTheChannelsTab(deck);
        if (!profile) return nullptr;
        pickANewPicture(*profile);
        return HasFatalFailure() ? nullptr : profile;
    }
    // From the channels tab of the menu, a click on cafe's picture: its profile, once
    // it shows with the owner's role known; null when it does not.
    std::shared_ptr<ChannelProfileViewController> cafeFromTheChannelsTab(const std::shared_ptr<Slydeck>& deck) {
        return ownChannelsProfile(deck, "cafe", "window-channel-bar-channels");
    }
    // The bar as a person sees it: drawn, at its full height.
    static bool barShown(const ChannelProfileViewController& profile) {
        const auto& bar = *profile.viewMenu;
        return !bar.hidden && bar.window() && bar.frame().height() == profile.fmViewMenu.height();
    }
    // Clicks on the picture until the bar shows, the clock held so that it stays.
    void showTheBar(const ChannelProfileViewController& profile) {
        ASSERT_TRUE(clickWithTheClockHeldUntil(profile.buttonProfilePicture, [&] { return barShown(profile); }))
            << ui_->tree();
    }
    // A click on the bar's control, the bar brought back first whenever it does not
    // show, until `done` holds: a click lost on a loaded machine is given again, while
    // one that brought another screen up is not. The clock is held from the bar's
    // showing to the click's end: on a loaded machine the pumps' own steps move it
    // past the bar's hiding, and a click meant for the control then lands on the
    // picture, which only brings the bar back.
    bool clickOnTheBar(const ChannelProfileViewController& profile, const std::shared_ptr<kit::ui::Button>& control,
                       const std::function<bool()>& done) {
        const bool clicked = test::eventually([&] {
            if (done()) return true;
            showTheBar(profile);
            if (HasFatalFailure()) return true;
            const auto at = centreOfShown(control);
            if (!at) return pumpUntil(done, 3);
            const auto before = screensShown();
            click(*at, true);
            if (pumpUntil(done, 3)) return true;
            return screensShown() != before && pumpUntil(done);
        });
        return clicked && !HasFatalFailure();
    }
    // The bar's camera, "Choose an existing photo" and the library's first photo: the
    // profile's new picture, not yet saved.
    void pickANewPicture(ChannelProfileViewController& profile) {
        const std::string existing = SystemHelper::localize("menu_choose_existing");
        ASSERT_TRUE(clickOnTheBar(profile, profile.buttonCamera, [&] { return centreOfText(existing).has_value(); }))
            << ui_->tree();
        const std::string photo = "picker_photo_" + kit::PhotoLibrary::assets().front().path.filename().string();
        ASSERT_TRUE(clickUntil([&]() -> std::optional<kit::Point> { return centreOfText(existing); },
                               [&] { return ui_->findByIdentifier(photo) != nullptr; }))
            << ui_->tree();
        ASSERT_TRUE(clickUntil([&] { return centreOfShown(ui_->findByIdentifier(photo)); },
                               [&] { return profile.newProfileImage && profile.isVisible(); }))
            << ui_->tree();
    }
    // The bar's QR button shows the channel's code and again the picture; its share
    // button the share screen, closed by its Cancel; for the owner, the camera the
    // picture's choices, closed by Cancel too. Saved as `name`-qr.
    void everyControlOfTheBarAnswers(const std::shared_ptr<Slydeck>& deck,
                                     const std::shared_ptr<ChannelProfileViewController>& profile,
                                     const std::string& name) {
        const auto qr = profile->isStaff() ? profile->buttonFlag : profile->buttonFavorite;
        ASSERT_TRUE(clickOnTheBar(*profile, qr, [&] { return !profile->showingPicture; })) << ui_->tree();
        settle();
        ui_->saveScreen(name + "-qr");
        ASSERT_TRUE(clickOnTheBar(*profile, qr, [&] { return profile->showingPicture; })) << ui_->tree();

        std::shared_ptr<ShareChannelViewController> share;
        ASSERT_TRUE(clickOnTheBar(*profile, profile->buttonShare, [&] {
            kit::Clock::advance(0.1);
            share = std::dynamic_pointer_cast<ShareChannelViewController>(deck->presentedViewController());
            return share && share->isVisible();
        })) << ui_->tree();
        ASSERT_TRUE(clickUntil([&] { return centreOfBarButton(*share->uiBar(), SystemHelper::localize("button_cancel")); },
                               [&] {
                                   kit::Clock::advance(0.1);
                                   return !deck->presentedViewController() && profile->isVisible();
                               }))
            << ui_->tree();

        if (!profile->isStaff()) return;
        const std::string existing = SystemHelper::localize("menu_choose_existing");
        ASSERT_TRUE(clickOnTheBar(*profile, profile->buttonCamera, [&] { return centreOfText(existing).has_value(); }))
            << ui_->tree();
        ASSERT_TRUE(clickUntil([&] { return centreOfText(SystemHelper::localize("button_cancel")); },
                               [&] { return !centreOfText(existing); }))
            << ui_->tree();
    }
};

TEST_F(WindowChannelProfileBarTest, BackFromTheAlertsChoiceTheOwnersBarAnswersEveryClick) {
    const auto deck = olgaWithCafe();
    ASSERT_NE(deck, nullptr);
    const auto profile = cafeFromTheChannelsTab(deck);
    ASSERT_NE(profile, nullptr) << ui_->tree();
    const auto stack = profile->navigationController();
    const auto selection = clickTextFor<SelectionViewController>(*stack, SystemHelper::localize("channel_alerts"));
    ASSERT_NE(selection, nullptr) << ui_->tree();
    settle();
    ASSERT_TRUE(clickUntil([&] { return centreOfText(SystemHelper::localize("ch_alerts_tovik_connected")); },
                           [&] {
                               kit::Clock::advance(0.1);
                               return stack->topViewController() == profile && profile->isVisible();
                           }))
        << ui_->tree();
    ui_->saveScreen("window-channel-bar-after-choice");
    everyControlOfTheBarAnswers(deck, profile, "window-channel-bar-after-choice");
}

TEST_F(WindowChannelProfileBarTest, WithTheHistoryOnTheProfileTabFromTheEyeAnswersEveryClickOfTheBar) {
    const auto deck = olgaWithCafe();
    ASSERT_NE(deck, nullptr);
    ASSERT_EQ(send({{"op", "history"}, {"enable", true}}).value("enabled", false), true);
    ASSERT_NE(talkScreenOf(deck, "cafe"), nullptr) << ui_->tree();
    const auto tabs = tabsFromTheEye(deck);
    ASSERT_NE(tabs, nullptr) << ui_->tree();
    ASSERT_NE(clickTabShowing<HistoryExViewController>(*tabs), nullptr) << ui_->tree();
    const auto profile = clickTabShowing<ChannelProfileViewController>(*tabs);
    ASSERT_NE(profile, nullptr) << ui_->tree();
    settle();
    ui_->saveScreen("window-channel-bar-profile-tab");
    everyControlOfTheBarAnswers(deck, profile, "window-channel-bar-profile-tab");
}

// The bar slides out once it has shown for five seconds: a click on the picture then,
// before it has gone, brings it back as a click after it has gone does. The clock is
// held from the slide's start, so the click lands within it.
TEST_F(WindowChannelProfileBarTest, AClickOnThePictureWhileTheBarSlidesOutBringsItBack) {
    const auto deck = olgaWithCafe();
    ASSERT_NE(deck, nullptr);
    const auto profile = cafeFromTheChannelsTab(deck);
    ASSERT_NE(profile, nullptr) << ui_->tree();
    ASSERT_TRUE(pumpWithTheClockHeldUntil([&] {
        kit::Clock::advance(0.05);
        return profile->viewMenu->frame().height() == 0;
    })) << ui_->tree();
    const auto picture = centreOf(profile->buttonProfilePicture);
    // A click lost on a loaded machine is given again, the clock still held.
    ASSERT_TRUE(test::eventually([&] {
        noteInput("click, the clock held", picture);
        moveTo(picture);
        pumpWithTheClockHeldUntil([] { return false; }, 0.05);
        XTestFakeButtonEvent(display_, 1, True, 0);
        XFlush(display_);
        pumpWithTheClockHeldUntil([] { return false; }, 0.05);
        XTestFakeButtonEvent(display_, 1, False, 0);
        XFlush(display_);
        return pumpWithTheClockHeldUntil([&] { return barShown(*profile); }, 1);
    })) << ui_->tree();
    // The slide it interrupted ends without hiding it.
    settle();
    EXPECT_TRUE(barShown(*profile)) << ui_->tree();
    ui_->saveScreen("window-channel-bar-back-while-sliding-out");
}

// The owner picks a dark picture from the library for her channel: over it the bar's
// icons read (saving the screen fails on any that a person could not make out).
TEST_F(WindowChannelProfileBarTest, OverADarkPictureTheBarsIconsRead) {
    const auto profile = cafesProfileWithANewPicture(kit::Color::rgb255(0, 0, 128));
    ASSERT_NE(profile, nullptr) << ui_->tree();
    // The bar shown over the new picture, as the picture's click brings it.
    ASSERT_TRUE(clickUntil(
        [&]() -> std::optional<kit::Point> {
            if (barShown(*profile)) return std::nullopt;
            return centreOfShown(profile->buttonProfilePicture);
        },
        [&] { return barShown(*profile); }))
        << ui_->tree();
    ui_->saveScreen("window-channel-bar-dark-picture");
    // Each icon's glyph stands out from what lies right under it.
    int icons = 0;
    for (const auto& icon : {profile->imageCamera, profile->imageShare, profile->imageTopUsers, profile->imageFlag}) {
        if (icon->hidden) continue;
        ++icons;
        EXPECT_GE(glyphContrastOf(*icon), 3) << icon->image->name();
    }
    EXPECT_EQ(icons, 4) << "camera, share, top users and the QR code";
}

// Saved, the new picture stays in view: the page does not move down to its rows.
TEST_F(WindowChannelProfileBarTest, SavingANewPictureKeepsThePageWhereItWas) {
    const auto profile = cafesProfileWithANewPicture(kit::Color::rgb255(200, 40, 40));
    ASSERT_NE(profile, nullptr) << ui_->tree();
    settle();
    const double top = profile->scrollEx->contentOffset().y;
    const auto& bar = *profile->navigationController()->navigationBar();
    ASSERT_TRUE(clickUntil([&] { return centreOfBarButton(bar, SystemHelper::localize("button_save")); },
                           [&] { return !centreOfBarButton(bar, SystemHelper::localize("button_save")); }))
        << ui_->tree();
    settle();
    ui_->saveScreen("window-channel-picture-saved");
    EXPECT_EQ(profile->scrollEx->contentOffset().y, top) << "the page moved on Save";
}

// The owner's channel has no profile on the network: nothing was touched, so the bar
// offers talking and the power button, no Save.
TEST_F(WindowChannelProfileBarTest, TheOwnerOfAChannelWithoutAProfileIsOfferedNoSaveWhileNothingChanged) {
    const auto deck = olgaWithCafe();
    ASSERT_NE(deck, nullptr);
    const auto profile = cafeFromTheChannelsTab(deck);
    ASSERT_NE(profile, nullptr) << ui_->tree();
    settle();
    ui_->saveScreen("window-channel-bar-owner-untouched");
    const auto& bar = *profile->navigationController()->navigationBar();
    EXPECT_FALSE(centreOfBarButton(bar, SystemHelper::localize("button_save")).has_value()) << ui_->tree();
    const auto& items = profile->navigationItem()->rightBarButtonItems();
    EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const auto& item) { return !item->isFixedSpace(); }), 2)
        << "talk and power";
}

// ann finds lobby by the search. Its bar hides itself: a click where the top users'
// tile was brings the bar back, and the next one opens the top users, who are the
// users the network's control gave a reputation in lobby, best first.
TEST_F(WindowChannelProfileBarTest, AClickWhereTheHiddenTopUsersTileWasBringsTheBarAndTheNextOpensTheTopUsers) {
    ASSERT_TRUE(madeByTheNetwork(R"({"op":"channel","name":"lobby","owner":"zoe"})"));
    for (const auto* line : {R"({"op":"reputation","channel":"lobby","username":"carol","rep":25,"rep6m":7,"rank":2})",
                             R"({"op":"reputation","channel":"lobby","username":"dave","rep":40,"rep6m":9,"rank":1})"}) {
        testnet::NetworkControl network(*ui_->network());
        nlohmann::json answer;
        network.reader().handle(line, [&](const std::string& reply) { answer = nlohmann::json::parse(reply); });
        ASSERT_EQ(answer.value("ok", false), true) << answer.dump();
    }
    const auto profile = profileFoundBySearch("lobby", "window-channel-bar-search-list");
    ASSERT_NE(profile, nullptr) << ui_->tree();
    const auto stack = profile->navigationController();
    const auto tile = centreOf(profile->buttonTopUsers);

    kit::Clock::advance(ChannelProfileViewController::kMenuHideSeconds + 1);
    ASSERT_TRUE(pumpUntil([&] { return profile->viewMenu->hidden; })) << ui_->tree();
    ui_->saveScreen("window-channel-bar-hidden");
    // A click lost on a loaded machine is given again; the first that lands brings the
    // bar and opens nothing.
    ASSERT_TRUE(clickUntil([&] { return std::optional<kit::Point>(tile); }, [&] { return barShown(*profile); }))
        << ui_->tree();
    EXPECT_EQ(stack->topViewController(), profile);
    std::shared_ptr<TopUsersViewController> top;
    ASSERT_TRUE(clickOnTheBar(*profile, profile->buttonTopUsers, [&] {
        kit::Clock::advance(0.1);
        top = std::dynamic_pointer_cast<TopUsersViewController>(stack->topViewController());
        return top && top->isVisible();
    })) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] { return top->activityView()->hidden && centreOfText("dave") && centreOfText("carol"); }))
        << ui_->tree();
    settle();
    ui_->saveScreen("window-channel-bar-top-users");
    EXPECT_LT(centreOfText("dave")->y, centreOfText("carol")->y) << "the best first";
}

// ann finds lobby by the search and shows its QR code, opens the top users and comes
// back: the profile, asked for again, draws the picture, and one click on the QR
// button then shows the code again.
TEST_F(WindowChannelProfileBarTest, BackFromTheTopUsersOneClickOnQrShowsTheCode) {
    ASSERT_TRUE(madeByTheNetwork(R"({"op":"channel","name":"lobby","owner":"zoe"})"));
    const auto profile = profileFoundBySearch("lobby", "window-channel-bar-search-list");
    ASSERT_NE(profile, nullptr) << ui_->tree();
    const auto stack = profile->navigationController();
    const auto codeShown = [&] {
        const auto& shown = profile->imageProfilePicture->image;
        return shown && !kit::QrCode::decode(*shown).empty();
    };
    // One click on the QR button once the bar shows, the clock held so that it stays:
    // whether the code shows after it.
    const auto codeShownAfterAClickOnQr = [&] {
        showTheBar(*profile);
        const bool before = codeShown();
        click(centreOf(profile->buttonFavorite), true);
        pumpWithTheClockHeldUntil([&] { return codeShown() != before; }, 1);
        return codeShown();
    };
    ASSERT_TRUE(codeShownAfterAClickOnQr()) << ui_->tree();

    std::shared_ptr<TopUsersViewController> top;
    ASSERT_TRUE(clickOnTheBar(*profile, profile->buttonTopUsers, [&] {
        kit::Clock::advance(0.1);
        top = std::dynamic_pointer_cast<TopUsersViewController>(stack->topViewController());
        return top && top->isVisible();
    })) << ui_->tree();
    ASSERT_TRUE(clickUntil([&] { return centreOfShown(ui_->findByIdentifier("button_back")); },
                           [&] {
                               kit::Clock::advance(0.1);
                               return stack->topViewController() == profile && profile->isVisible();
                           }))
        << ui_->tree();
    // The profile's answer draws the picture again.
    ASSERT_TRUE(pumpWithTheClockHeldUntil([&] { return !codeShown(); })) << ui_->tree();
    settle();
    ui_->saveScreen("window-channel-bar-back-from-top-users");
    EXPECT_TRUE(profile->showingPicture);
    EXPECT_TRUE(codeShownAfterAClickOnQr()) << "one click shows the code again\n" << ui_->tree();
    ui_->saveScreen("window-channel-bar-code-again");
}

}  // namespace
}  // namespace tovik
