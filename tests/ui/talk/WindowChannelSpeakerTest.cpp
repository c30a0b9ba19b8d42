// A channel message heard on the talk screen, in the client's window: ben, a client
// program of his own with a dark picture on the profile server, talks on olga's
// channel news while she has its talk screen open. The header turns to the talking
// user, and the picture beside it shows ben's while he talks.
#include <memory>
#include <string>
#include <vector>

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "drivers/ControlledProgram.h"
#include "kit/graphics/Image.h"
#include "testnet/ChannelLocation.h"
#include "testnet/ProfileServer.h"
#include "ui/talk/TalkViewController.h"
#include "ui/talk/TalkViewLayout.h"
#include "voice/MessageManager.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

using test::ok;

class WindowChannelSpeakerTest : public WindowProgramFixture {
protected:
    void SetUp() override {
        WindowProgramFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_FALSE(microphoneInput("ben", 12).empty()) << "espeak-ng and sox make the phrase";
        ASSERT_NE(serveChannel("news", "olga", 0), nullptr);
    }
    // Whether the view and every view it lies in show.
    static bool shown(const std::shared_ptr<kit::ui::View>& view) {
        if (!view->window()) return false;
        for (auto part = view; part; part = part->superview())
            if (part->hidden || part->alpha <= 0) return false;
        return true;
    }
};

TEST_F(WindowChannelSpeakerTest, TheTalkingUsersPictureShowsWhileHisMessagePlays) {
    const auto dark = kit::Image::filled({400, 400}, kit::Color::rgb255(20, 20, 40));
    ui_->network()->profileServer().setPicture("ben", false, dark->jpegData(), dark->jpegData());
    // Ben signs in before olga's window moves its clock on, so that his proofs fall
    // within the login server's time window.
    const auto ben = signedInSpeaker("ben");
    ASSERT_NE(ben, nullptr);
    letVoiceGoAsDatagrams();
    const auto deck = signInToTheContacts("olga", R"({"clts":5,"contact_list":[]})");
    ASSERT_NE(deck, nullptr);
    ASSERT_EQ(send({{"op", "channeladd"}, {"channel", "news"}}).value("ok", false), true);
    ASSERT_TRUE(pumpUntil([] {
        const auto news = Tovik::getClient()->getContactList()->getChannel("news");
        return news && news->isOnline();
    })) << ui_->tree();
    const auto talk = talkScreenOf(deck, "news");
    ASSERT_NE(talk, nullptr) << ui_->tree();
    joinsWithItOnline(*ben, "news");

    ASSERT_TRUE(holdsWhilePumping([&] { return ok(ben->send({{"op", "talk"}, {"channel", "news"}})); }))
        << ben->log();
    const auto& l = *talk->layout();
    const auto bensPicture = [&] {
        const auto& picture = l.imageProfile->image;
        return picture && picture->pixelAt(picture->pixelWidth() / 2, picture->pixelHeight() / 2).red < 60;
    };
    const bool heard = pumpUntil([&] {
        return Tovik::getClient()->getMessageManager()->isReceiving() && !l.viewReceiving->hidden &&
               l.labelReceivingUser->text == "ben" && bensPicture();
    });
    settle();
    ui_->saveScreen("window-channel-speaker-picture");
    EXPECT_TRUE(heard) << ui_->tree();
    EXPECT_TRUE(shown(l.imageProfile)) << "the picture shows beside the talking user\n" << ui_->tree();
    // Drawn: the screen is dark over the picture's middle.
    const auto screen = ui_->screenshot();
    const kit::Rect picture = inWindow(*l.imageProfile);
    int darkPixels = 0, all = 0;
    for (double y = picture.y() + 10; y < picture.y() + picture.height() - 10; y += 2)
        for (double x = picture.x() + 10; x < picture.x() + picture.width() - 10; x += 2, ++all)
            darkPixels += screen->pixelAtPoint({x, y}).red < 60;
    EXPECT_GT(darkPixels, all * 9 / 10) << "ben's dark picture on the screen";
    EXPECT_TRUE(whilePumping([&] { return ok(ben->send({{"op", "release"}})); })) << ben->log();
}

}  // namespace
}  // namespace tovik
