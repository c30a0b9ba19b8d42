// A channel's users tab in the client's window on the program's own screen, wider
// than the phone its parts were placed for: olga opens her channel news, where ben,
// cleo and dan are online, from its talk screen's eye. The count of users online
// stands at the list's right edge, clear of the names, as on the phone.
#include <memory>
#include <string>

#include "contacts/Channel.h"
#include "foundation/RsaKeysImpl.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "testnet/ChannelLocation.h"
#include "testnet/LoginServer.h"
#include "testnet/SmartSupernode.h"
#include "ui/channels/ChannelUserTableViewCell.h"
#include "ui/channels/ChannelUsersViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

class WindowChannelUsersTabTest : public WindowProgramFixture {
protected:
    WindowChannelUsersTabTest() { screenSize_ = {kit::Screen::kDefaultWidth, kit::Screen::kDefaultHeight}; }

    std::shared_ptr<RsaKeyPairImpl> keys = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<testnet::ChannelLocation> location;
};

TEST_F(WindowChannelUsersTabTest, TheCountOfUsersOnlineStandsAtTheListsRightEdge) {
    location = std::make_shared<testnet::ChannelLocation>("news", keys);
    ASSERT_TRUE(location->start());
    location->setUsersAnswer(
        {{{"users_online", 3}, {"subscribers", {{{"n", "ben"}}, {{"n", "cleo"}}, {{"n", "dan"}}}}}});
    ui_->network()->supernode().addRequestAnswerer(testnet::ContactPeer::routing({location}));
    ui_->network()->loginServers().channels()->add("news", {});
    const auto screen = olgasTalkScreenOf(*location, *keys, [](Channel& channel) {
        channel.setIsEnabled(true);
        channel.setOnlineCount(3);
    });
    ASSERT_NE(screen.talk, nullptr);
    waitForPointer();
    const auto tabs = tabsFromTheEye(screen.deck);
    ASSERT_NE(tabs, nullptr) << ui_->tree();
    const std::string count = SystemHelper::localize("users_online", "%d", "3");
    std::shared_ptr<kit::ui::View> badge;
    const auto stack = clickTabOf<ChannelUsersViewController>(*tabs, [&](const kit::ui::NavigationController&) {
        kit::Clock::advance(0.1);
        badge = ui_->findByLabel(count);
        return ui_->findByText("dan") && badge && !badge->hidden && badge->window();
    });
    ASSERT_NE(stack, nullptr) << ui_->tree();
    settle();
    ui_->saveScreen("window-channel-users-count");

    const auto& list = *std::dynamic_pointer_cast<ChannelUsersViewController>(stack->topViewController())->view();
    const kit::Rect shown = inWindow(*badge);
    EXPECT_NEAR(shown.x() + shown.width(), inWindow(list).x() + inWindow(list).width() - 12, 0.5)
        << "12 points in from the list's right edge";
    // Beside every name, not over it.
    int names = 0;
    for (const auto& row : ui_->findAll<ChannelUserTableViewCell>()) {
        if (!row->window()) continue;
        ++names;
        const auto& title = *row->labelTitleText;
        const auto drawn = kit::TextLayout::measure(title.text, title.font, 0, kit::TextLayout::Lines::Single);
        const double drawnEnd = inWindow(title).x() + drawn.width;
        const kit::Rect name = inWindow(title);
        if (name.y() < shown.y() + shown.height() && shown.y() < name.y() + name.height()) {
            EXPECT_LT(drawnEnd + 40, shown.x()) << "\"" << title.text << "\" and the count";
        }
    }
    EXPECT_GE(names, 3) << ui_->tree();
    location->stop();
}

}  // namespace
}  // namespace tovik
