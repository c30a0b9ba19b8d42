// A protected channel, as testnet --control's "channel" op with a "password" makes one,
// in the client's window with the mouse: ann adds vault without its password, the
// network refuses her, and the power button of its row asks for the password, which,
// typed and confirmed, connects her.
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "foundation/SystemHelper.h"
#include "testnet/NetworkControl.h"
#include "ui/channels/ChannelTableViewCell.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/common/AlertPromptView.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

class WindowChannelPasswordTest : public WindowProgramFixture {};

TEST_F(WindowChannelPasswordTest, ARefusedPasswordIsAskedForByThePowerButtonAndTheTypedOneConnects) {
    testnet::NetworkControl network(*ui_->network());
    nlohmann::json answer;
    network.reader().handle(R"({"id":1,"op":"channel","name":"vault","owner":"zoe","password":"opensesame"})",
                            [&](const std::string& line) { answer = nlohmann::json::parse(line); });
    ASSERT_TRUE(test::eventually([&] { return !answer.is_null(); }));
    ASSERT_EQ(answer.value("ok", false), true) << answer.dump();

    const auto deck = signInToTheContacts("ann", R"({"clts":5,"contact_list":[]})");
    if (!deck) return;
    EXPECT_EQ(send({{"op", "channeladd"}, {"channel", "vault"}}).value("ok", false), true);
    std::shared_ptr<Channel> vault;
    ASSERT_TRUE(pumpUntil([&] {
        vault = Tovik::getClient()->getContactList()->getChannel("vault");
        return vault && vault->isPasswordInvalid();
    })) << "the network refuses her without the password";

    waitForPointer();
    ASSERT_TRUE(installsFromTheMenu<ChannelViewController>(deck, "title_channels", "window-channel-password-list"));
    const auto list = std::dynamic_pointer_cast<ChannelViewController>(deck->rootViewController()->topViewController());
    const auto row = [&]() -> std::shared_ptr<ChannelTableViewCell> {
        for (const auto& cell : list->myTableView()->visibleCells())
            if (const auto channel = std::dynamic_pointer_cast<ChannelTableViewCell>(cell)) return channel;
        return nullptr;
    };
    std::shared_ptr<AlertPromptView> prompt;
    ASSERT_TRUE(clickUntil(
        [&]() -> std::optional<kit::Point> {
            if (!row()) return std::nullopt;
            return centreOfShown(row()->buttonConnect);
        },
        [&] {
            kit::Clock::advance(0.1);
            prompt = std::dynamic_pointer_cast<AlertPromptView>(ui_->visibleAlert());
            return prompt && centreOfShown(prompt->textFieldInput());
        }))
        << ui_->tree();
    settle();
    ui_->saveScreen("window-channel-password-prompt");
    click(*centreOfShown(prompt->textFieldInput()));
    ASSERT_TRUE(pumpUntil([&] { return prompt->textFieldInput()->isFirstResponder(); })) << ui_->tree();
    typeKeys("opensesame");
    ASSERT_TRUE(pumpUntil([&] { return prompt->enteredText() == "opensesame"; })) << ui_->tree();
    const auto ok = centreOfText(SystemHelper::localize("button_ok"));
    ASSERT_TRUE(ok) << ui_->tree();
    click(*ok);
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return vault->isOnline() && !vault->isPasswordInvalid();
    })) << ui_->tree();
    settle();
    ui_->saveScreen("window-channel-password-connected");
}

}  // namespace
}  // namespace tovik
