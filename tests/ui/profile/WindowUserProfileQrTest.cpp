// A contact's QR code on his profile tab, in the client's window, as a person uses it
// with the mouse: the picture bar's QR button puts bob's code in his picture's place
// and takes it away again, also after the history tab was shown and the profile tab
// came back with his picture: one click each time.
#include <memory>
#include <optional>
#include <string>

#include "kit/camera/QrCode.h"
#include "kit/graphics/Image.h"
#include "kit/ui/TabBarController.h"
#include "ui/history/HistoryExViewController.h"
#include "ui/profile/UserProfileViewController.h"

// Last: through ui/WindowProgramFixture.h it brings Xlib, whose macros (None, Always)
// would clash with the names above.
#include "ui/history/WindowHistoryOfBob.h"

namespace tovik {
namespace {

class WindowUserProfileQrTest : public WindowHistoryOfBobFixture {
protected:
    // bob's code fills the picture view.
    bool codeShown() const {
        const auto& shown = profile->imageProfile->image;
        return shown && !kit::QrCode::decode(*shown).empty();
    }
    // The bar at its full height, brought back by a click on the picture while it hides;
    // the clock held, so that it stays.
    bool barShown() const {
        const auto& bar = *profile->viewMenu;
        return !bar.hidden && bar.window() && bar.frame().height() == profile->fmMenuView.height();
    }
    void showTheBar() {
        ASSERT_TRUE(clickWithTheClockHeldUntil(profile->buttonProfile, [&] { return barShown(); })) << ui_->tree();
    }
    // One click on the QR button, the bar shown; whether the code shows after it.
    bool codeShownAfterAClickOnQr() {
        showTheBar();
        click(centreOf(profile->buttonQrCode), true);
        const bool shown = codeShown();
        pumpWithTheClockHeldUntil([&] { return codeShown() != shown; }, 1);
        return codeShown();
    }

    std::shared_ptr<UserProfileViewController> profile;
};

TEST_F(WindowUserProfileQrTest, OneClickOnQrShowsTheCodeAlsoAfterTheHistoryTabWasShown) {
    const auto deck = signInWithHistory();
    ASSERT_NE(deck, nullptr);
    ASSERT_EQ(send({{"op", "select"}, {"user", "bob"}}).value("ok", false), true);
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(kFastSeconds);
        return std::dynamic_pointer_cast<TalkViewController>(deck->rootViewController()->topViewController()) &&
               Tovik::getVisibleScreen() == ScreenNameTable::kTalkScreen;
    })) << ui_->tree();
    waitForPointer();
    const auto tabs = tabsFromTheEye(deck);
    ASSERT_NE(tabs, nullptr) << ui_->tree();
    profile = clickTabShowing<UserProfileViewController>(*tabs);
    ASSERT_NE(profile, nullptr) << ui_->tree();
    settle();

    ASSERT_TRUE(codeShownAfterAClickOnQr()) << "the first click shows the code\n" << ui_->tree();
    EXPECT_FALSE(profile->showingPicture);
    ui_->saveScreen("window-user-profile-qr-code");

    // The history tab, then the profile tab again: his picture is drawn again.
    ASSERT_NE(clickTabShowing<HistoryExViewController>(*tabs), nullptr) << ui_->tree();
    ASSERT_EQ(clickTabShowing<UserProfileViewController>(*tabs), profile) << ui_->tree();
    settle();
    ui_->saveScreen("window-user-profile-qr-tab-back");
    EXPECT_FALSE(codeShown()) << "coming back, the profile shows the picture";
    EXPECT_TRUE(profile->showingPicture) << "and says so";

    ASSERT_TRUE(codeShownAfterAClickOnQr()) << "one click shows the code again\n" << ui_->tree();
    ui_->saveScreen("window-user-profile-qr-code-again");
    EXPECT_FALSE(codeShownAfterAClickOnQr()) << "and the next takes it away";
    EXPECT_TRUE(profile->showingPicture);
}

}  // namespace
}  // namespace tovik
