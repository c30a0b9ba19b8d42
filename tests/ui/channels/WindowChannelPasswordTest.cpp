// A protected channel, as testnet --control's "channel" op with a "password" makes one,
// in the client's window with the mouse: ann adds vault without its password, the
// network refuses her, and the power button of its row asks for the password, which,
// typed and confirmed, connects her; when the network goes and comes back, vault
// connects again by itself. The prompt shows its whole title above the field.
// A plain channel of the network connects once added.
#include <memory>
#include <optional>
#include <string>

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "foundation/SystemHelper.h"
#include "kit/graphics/TextLayout.h"
#include "kit/ui/Label.h"
#include "ui/channels/ChannelTableViewCell.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/common/AlertPromptView.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

class WindowChannelPasswordTest : public WindowProgramFixture {
protected:
    // Makes the protected channel vault, signs ann in, adds vault without its password
    // and, once the network refused her, clicks the power button of its row in the
    // channel list until the password prompt shows. nullptr, with the failure
    // recorded, when a step failed.
    std::shared_ptr<AlertPromptView> promptFromThePowerButton() {
        if (!madeByTheNetwork(R"({"id":1,"op":"channel","name":"vault","owner":"zoe","password":"opensesame"})"))
            return nullptr;
        const auto deck = signInToTheContacts("ann", R"({"clts":5,"contact_list":[]})");
        if (!deck) return nullptr;
        EXPECT_EQ(send({{"op", "channeladd"}, {"channel", "vault"}}).value("ok", false), true);
        if (!pumpUntil([&] {
                vault_ = Tovik::getClient()->getContactList()->getChannel("vault");
                return vault_ && vault_->isPasswordInvalid();
            })) {
            ADD_FAILURE() << "the network does not refuse her without the password";
            return nullptr;
        }
        waitForPointer();
        if (const auto installed =
                installsFromTheMenu<ChannelViewController>(deck, "title_channels", "window-channel-password-list");
            !installed) {
            ADD_FAILURE() << installed.message();
            return nullptr;
        }
        const auto list =
            std::dynamic_pointer_cast<ChannelViewController>(deck->rootViewController()->topViewController());
        const auto row = [&]() -> std::shared_ptr<ChannelTableViewCell> {
            for (const auto& cell : list->myTableView()->visibleCells())
                if (const auto channel = std::dynamic_pointer_cast<ChannelTableViewCell>(cell)) return channel;
            return nullptr;
        };
        std::shared_ptr<AlertPromptView> prompt;
        if (!clickUntil(
                [&]() -> std::optional<kit::Point> {
                    if (!row()) return std::nullopt;
                    return centreOfShown(row()->buttonConnect);
                },
                [&] {
                    kit::Clock::advance(0.1);
                    prompt = std::dynamic_pointer_cast<AlertPromptView>(ui_->visibleAlert());
                    return prompt && centreOfShown(prompt->textFieldInput());
                })) {
            ADD_FAILURE() << "no prompt from the power button\n" << ui_->tree();
            return nullptr;
        }
        settle();
        return prompt;
    }

    // The password typed into the prompt's field and confirmed with OK; until vault
    // shows online with its password taken.
    void connectsWithThePasswordTyped(AlertPromptView& prompt) {
        click(*centreOfShown(prompt.textFieldInput()));
        ASSERT_TRUE(pumpUntil([&] { return prompt.textFieldInput()->isFirstResponder(); })) << ui_->tree();
        typeKeys("opensesame");
        ASSERT_TRUE(pumpUntil([&] { return prompt.enteredText() == "opensesame"; })) << ui_->tree();
        const auto ok = centreOfText(SystemHelper::localize("button_ok"));
        ASSERT_TRUE(ok) << ui_->tree();
        click(*ok);
        ASSERT_TRUE(pumpUntil([&] {
            kit::Clock::advance(0.1);
            return vault_->isOnline() && !vault_->isPasswordInvalid();
        })) << ui_->tree();
    }

    std::shared_ptr<Channel> vault_;
};

TEST_F(WindowChannelPasswordTest, ARefusedPasswordIsAskedForByThePowerButtonAndTheTypedOneConnects) {
    const auto prompt = promptFromThePowerButton();
    if (!prompt) return;
    ui_->saveScreen("window-channel-password-prompt");
    connectsWithThePasswordTyped(*prompt);
    if (HasFatalFailure()) return;
    settle();
    ui_->saveScreen("window-channel-password-connected");
}

// Connected once with the typed password, vault connects again by itself when the
// network comes back and the client signs in anew: its row stops showing connecting.
TEST_F(WindowChannelPasswordTest, AConnectedPasswordChannelConnectsAgainWhenTheNetworkReturns) {
    const auto prompt = promptFromThePowerButton();
    if (!prompt) return;
    connectsWithThePasswordTyped(*prompt);
    if (HasFatalFailure()) return;
    EXPECT_EQ(send({{"op", "network"}, {"state", "down"}}).value("ok", false), true);
    ASSERT_TRUE(pumpUntil([] { return !Tovik::getClient()->signedIn(); })) << "no sign-out without the network";
    EXPECT_EQ(send({{"op", "network"}, {"state", "up"}}).value("ok", false), true);
    ASSERT_TRUE(pumpUntil([] { return Tovik::getClient()->signedIn() && !Tovik::getClient()->signingIn(); }))
        << "no sign-in when the network came back";
    const std::string connecting = SystemHelper::localize("status_channel_connecting");
    EXPECT_TRUE(pumpUntil([&] {
        const auto listed = Tovik::getClient()->getContactList()->getChannel("vault");
        return listed && listed->isOnline() && !centreOfText(connecting);
    })) << ui_->tree();
    settle();
    ui_->saveScreen("window-channel-password-after-the-network-returned");
}

// The prompt's title is the whole prompt, not cut; however many lines it takes in the
// alert's width, it shows whole in its label, which ends above the field she types
// the password into.
TEST_F(WindowChannelPasswordTest, ThePromptShowsItsWholeTitleAboveItsField) {
    const auto prompt = promptFromThePowerButton();
    if (!prompt) return;
    ui_->saveScreen("window-channel-password-prompt-title");
    EXPECT_EQ(prompt->title, SystemHelper::localize("enter_channel_password")) << "the prompt cut";
    const auto title = std::dynamic_pointer_cast<kit::ui::Label>(ui_->findByText(prompt->title));
    ASSERT_NE(title, nullptr) << ui_->tree();
    const auto frame = title->convertRectToView(title->bounds(), nullptr);
    const auto needs =
        kit::TextLayout::measure(title->text, title->font, frame.width(), kit::TextLayout::Lines::Wrapped);
    EXPECT_GE(frame.height(), needs.height) << title->text;
    EXPECT_GE(frame.width(), needs.width) << title->text;
    const auto field = prompt->textFieldInput();
    const auto fieldFrame = field->convertRectToView(field->bounds(), nullptr);
    EXPECT_LE(frame.y() + frame.height(), fieldFrame.y()) << ui_->tree();
}

// A plain channel, made with neither password, moderation nor intro, connects once
// added, and its row in the channel list shows it connected.
TEST_F(WindowChannelPasswordTest, APlainChannelOfTheNetworkConnectsOnceAdded) {
    if (!madeByTheNetwork(R"({"id":1,"op":"channel","name":"lobby","owner":"zoe"})")) return;
    const auto deck = signInToTheContacts("ann", R"({"clts":5,"contact_list":[]})");
    ASSERT_TRUE(deck);
    EXPECT_EQ(send({{"op", "channeladd"}, {"channel", "lobby"}}).value("ok", false), true);
    std::shared_ptr<Channel> lobby;
    waitForPointer();
    ASSERT_TRUE(installsFromTheMenu<ChannelViewController>(deck, "title_channels", "window-plain-channel-list"));
    EXPECT_TRUE(pumpUntil([&] {
        lobby = Tovik::getClient()->getContactList()->getChannel("lobby");
        return lobby && lobby->isOnline() &&
               centreOfText(SystemHelper::localize("status_channel_connecting")) == std::nullopt;
    })) << ui_->tree();
    settle();
    ui_->saveScreen("window-plain-channel-connected");
}

}  // namespace
}  // namespace tovik
