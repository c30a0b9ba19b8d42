// A moderated channel, as testnet --control's "channel" op with "moderated" true makes
// one, in the client's window: ann, neither its owner nor trusted in it, adds forum,
// and its talk screen's tools button, also once the channel's details (its owner
// among them) came from the login server, opens the notice that she is untrusted there.
#include <memory>
#include <string>

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "ui/talk/TalkViewController.h"
#include "ui/talk/TalkViewLayout.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

class WindowUntrustedListenerTest : public WindowProgramFixture {};

TEST_F(WindowUntrustedListenerTest, TheTalkScreenOfAModeratedChannelTellsAnUntrustedListenerSo) {
    if (!madeByTheNetwork(R"({"id":1,"op":"channel","name":"forum","owner":"zoe","moderated":true})")) return;
    const auto deck = signInToTheContacts("ann", R"({"clts":5,"contact_list":[]})");
    ASSERT_TRUE(deck);
    EXPECT_EQ(send({{"op", "channeladd"}, {"channel", "forum"}}).value("ok", false), true);
    std::shared_ptr<Channel> forum;
    ASSERT_TRUE(pumpUntil([&] {
        forum = Tovik::getClient()->getContactList()->getChannel("forum");
        return forum && forum->isOnline();
    })) << "forum does not connect";
    const auto talk = talkScreenOf(deck, "forum");
    ASSERT_NE(talk, nullptr) << ui_->tree();
    // The talk screen asks the login server for the details of a channel whose
    // owner it does not know yet.
    ASSERT_TRUE(pumpUntil([&] { return forum->owner().value_or("") == "zoe"; })) << "no details of forum";
    waitForPointer();
    settle();
    const auto& tools = talk->layout()->buttonTools;
    ASSERT_FALSE(tools->hidden) << "no tools button on forum's talk screen\n" << ui_->tree();
    // Its menu, open or closed, is closed and opened again by the tools button.
    const std::string notice = SystemHelper::localize("label_you_are_untrusted", "%channelname%", "forum");
    for (const bool shown : {false, true}) {
        EXPECT_TRUE(clickUntil([&] { return centreOfShown(tools); },
                               [&] {
                                   kit::Clock::advance(0.1);
                                   return centreOfText(notice).has_value() == shown && !talk->unTrustedMenuBusy();
                               }))
            << (shown ? "the notice does not show" : "the notice does not close") << "\n" << ui_->tree();
    }
    ui_->saveScreen("window-untrusted-listener-notice");
}

}  // namespace
}  // namespace tovik
