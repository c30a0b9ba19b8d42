// The owner's protected channel profile in the client's window, as she moves it with
// the mouse: a drag that begins on the muted or trusted users' button or on the red
// Delete moves the page and opens nothing (the staff buttons act as they are pressed);
// the same button held a moment, or clicked, opens its list or asks about the delete.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "contacts/Channel.h"
#include "foundation/RsaKeysImpl.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "testnet/ChannelLocation.h"
#include "testnet/LoginChannels.h"
#include "testnet/LoginServer.h"
#include "testnet/Supernode.h"
#include "ui/common/UIScrollViewEx.h"
#include "ui/moderation/MutedChannelUsersViewController.h"
#include "ui/moderation/TrustedUsersViewController.h"
#include "ui/profile/ChannelProfileViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

class WindowDragOnProfileButtonsTest : public WindowProgramFixture {
protected:
    // The wheel turned over the page until the button's middle shows between y 200 and
    // 380, or as near as the page goes, clear of the bars: whether it does.
    bool wheelToTheMiddle(const kit::ui::ScrollView& page, const kit::ui::Button& button) {
        const auto over = centreOf(inWindow(page));
        for (int notch = 0; notch < 40; ++notch) {
            const double y = centreOf(inWindow(button)).y;
            if (y >= 200 && y <= 380) return true;
            const bool down = y > 380;
            const double offset = page.contentOffset().y;
            if (down ? offset >= page.maximumContentOffset().y : offset <= page.minimumContentOffset().y) {
                const kit::Rect shown = inWindow(page), at = inWindow(button);
                return at.y() >= shown.y() && at.y() + at.height() <= shown.y() + shown.height();
            }
            wheelNotch(over, !down);
            settle();
        }
        return false;
    }

    template <class Screen>
    static bool onTop(const kit::ui::NavigationController& stack) {
        return std::dynamic_pointer_cast<Screen>(stack.topViewController()) != nullptr;
    }

    std::shared_ptr<RsaKeyPairImpl> keys = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<testnet::ChannelLocation> location;
};

TEST_F(WindowDragOnProfileButtonsTest, ADragFromAStaffButtonOrTheDeleteMovesThePageAndOpensNothing) {
    location = std::make_shared<testnet::ChannelLocation>("news", keys);
    ASSERT_TRUE(location->start());
    ui_->network()->supernode().addRequestAnswerer(testnet::ContactPeer::routing({location}));
    testnet::LoginChannel known;
    known.owner = "olga";
    known.type = "protected";
    ui_->network()->loginServers().channels()->add("news", known);
    location->keepDirectory(ui_->network()->loginServers().channels());
    const auto [deck, talk, news] = olgasTalkScreenOf(*location, *keys, [](Channel& channel) {
        channel.setIsEnabled(true);
        channel.setChannelOptions(ChannelOptionKurat);
    });
    if (!talk) return;
    waitForPointer();
    const auto tabs = tabsFromTheEye(deck);
    ASSERT_NE(tabs, nullptr) << ui_->tree();
    std::shared_ptr<ChannelProfileViewController> profile;
    const auto stack = clickTabOf<ChannelProfileViewController>(*tabs, [&](const kit::ui::NavigationController& tab) {
        profile = std::dynamic_pointer_cast<ChannelProfileViewController>(tab.topViewController());
        return profile && profile->buttonDelete && profile->buttonMutedUsers && profile->buttonTrustedUsers &&
               !ui_->isBusy();
    });
    ASSERT_NE(stack, nullptr) << ui_->tree();
    const auto& page = profile->scrollEx;

    const auto listOnTop = [&] { return stack->topViewController() != profile; };
    const auto deleteAsks = [&] {
        return centreOfText(SystemHelper::localize("message_owner_delete_channel")).has_value();
    };
    // Done when the list shows it (it does while it has changes to make), else the back arrow.
    const auto leaveTheList = [&] {
        return pumpUntil([&] {
            kit::Clock::advance(0.1);
            if (stack->topViewController() == profile) return true;
            if (!clickBarButtonTitled(*stack->navigationBar(), SystemHelper::localize("button_done")))
                clickView(ui_->findByIdentifier("button_back"));
            return false;
        });
    };
    const auto noToTheDelete = [&] {
        return clickUntil([&] { return centreOfText(SystemHelper::localize("button_no")); },
                          [&] { return !deleteAsks(); });
    };
    struct Target {
        const char* name;
        std::shared_ptr<kit::ui::Button> button;
        std::function<bool()> opened;
        std::function<bool()> back;
    };
    const Target targets[] = {
        {"muted-users", profile->buttonMutedUsers, [&] { return onTop<MutedChannelUsersViewController>(*stack); },
         leaveTheList},
        {"trusted-users", profile->buttonTrustedUsers, [&] { return onTop<TrustedUsersViewController>(*stack); },
         leaveTheList},
        {"delete", profile->buttonDelete, deleteAsks, noToTheDelete},
    };
    for (const auto& target : targets) {
        SCOPED_TRACE(target.name);
        ASSERT_TRUE(wheelToTheMiddle(*page, *target.button)) << ui_->tree();
        // A drag of up to 150 points from the button's middle, up where the page and the
        // window have room for it, else down.
        const double offset = page->contentOffset().y;
        const auto from = centreOf(target.button);
        const double roomUp = std::min(page->maximumContentOffset().y - offset, from.y - 90);
        const double roomDown = std::min(offset - page->minimumContentOffset().y, 540 - from.y);
        const double by = roomUp >= 60 ? -std::min(150.0, roomUp) : std::min(150.0, roomDown);
        ASSERT_GE(std::abs(by), 40) << "no room to drag";
        drag(from, {from.x, from.y + by});
        settle();
        ui_->saveScreen(std::string("window-drag-from-") + target.name);
        // The mouse lands on whole pixels of the desktop.
        EXPECT_NEAR(page->contentOffset().y, offset - by, 1) << "the page follows the drag";
        EXPECT_FALSE(target.opened()) << "the drag pressed the button\n" << ui_->tree();
        EXPECT_FALSE(listOnTop()) << ui_->tree();
        if (target.opened() && !target.back()) return;

        // Held, the button is pressed after a moment.
        ASSERT_TRUE(wheelToTheMiddle(*page, *target.button)) << ui_->tree();
        holdFor(centreOf(target.button), 0.5, [&] {
            EXPECT_TRUE(target.opened()) << "not pressed while held\n" << ui_->tree();
            ui_->saveScreen(std::string("window-held-") + target.name);
        });
        ASSERT_TRUE(target.back()) << ui_->tree();
        settle();

        // And a click presses it.
        click(centreOf(target.button));
        EXPECT_TRUE(pumpUntil(target.opened)) << ui_->tree();
        ASSERT_TRUE(target.back()) << ui_->tree();
        settle();
    }
    location->stop();
}

}  // namespace
}  // namespace tovik
