// The profile of a channel the network serves, in the client's window, as a person
// uses it with the mouse: the owner of the moderated cafe, which has no profile on the
// network, opens it from the channels tab and is offered no Save while nothing changed.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "foundation/SystemHelper.h"
#include "kit/graphics/Image.h"
#include "kit/media/PhotoLibrary.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TableView.h"
#include "ui/channels/AddChannelViewController.h"
#include "ui/channels/ChannelTableViewCell.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/channels/SelectChannelViewController.h"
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
    // From the channels tab of the menu, a click on cafe's picture: its profile, once
    // it shows with the owner's role known; null when it does not.
    std::shared_ptr<ChannelProfileViewController> cafeFromTheChannelsTab(const std::shared_ptr<Slydeck>& deck) {
        if (!installsFromTheMenu<ChannelViewController>(deck, "title_channels", "window-channel-bar-channels"))
            return nullptr;
        const auto stack = deck->rootViewController();
        std::shared_ptr<ChannelProfileViewController> profile;
        clickUntil(
            [&]() -> std::optional<kit::Point> {
                if (stack->topViewController() != stack->viewControllers().front()) return std::nullopt;
                for (const auto& cell : ui_->findAll<ChannelTableViewCell>())
                    if (cell->contactName() == "cafe") return centreOfShown(cell->buttonProfile);
                return std::nullopt;
            },
            [&] {
                kit::Clock::advance(0.1);
                profile = std::dynamic_pointer_cast<ChannelProfileViewController>(stack->topViewController());
                return profile && profile->isVisible() && profile->mode() == ChannelProfileViewController::kModeEdit &&
                       profile->channelDetailsReceived;
            });
        return profile && profile->isVisible() ? profile : nullptr;
    }
};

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

}  // namespace
}  // namespace tovik
