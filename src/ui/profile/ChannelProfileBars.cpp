// The channel profile's navigation bar buttons, the menu bar over the picture with
// its hiding, the staff buttons and the page's scroll height.
#include <cmath>

#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/accessibility/ScreenReader.h"
#include "kit/graphics/Screen.h"
#include "kit/runloop/RunLoop.h"
#include "kit/ui/Animation.h"
#include "ui/profile/ChannelProfileViewController.h"

namespace tovik {

namespace {
// At this status setDisplayProfileButtons shows an indicator even if the power button was not
// pressed.
constexpr int kContactStatusConnecting = 5;
constexpr double kStaffButtonWidth = 288;
constexpr double kStaffButtonHeight = 44;
constexpr double kMenuInSeconds = 0.1;
constexpr double kMenuOutSeconds = 0.3;
}  // namespace

// Pairs the button of a menu entry with its image, so that both are moved and hidden together. An
// unknown kind gives two null pointers; setButtonPosition tests for that, while setMenuImages'
// hide does not and must be given 0 to 4.
std::pair<std::shared_ptr<kit::ui::Button>, std::shared_ptr<kit::ui::ImageView>>
ChannelProfileViewController::menuControl(int kind) const {
    switch (kind) {
        case 0: return {buttonCamera, imageCamera};
        case 1: return {buttonShare, imageShare};
        case 2: return {buttonFavorite, imageFavorite};
        case 3: return {buttonFlag, imageFlag};
        case 4: return {buttonTopUsers, imageTopUsers};
        default: return {nullptr, nullptr};
    }
}

// position picks a frame from arrayPositions and voiceOver a label from arrayVoiceOver. A position
// out of range changes nothing at all; a voiceOver out of range just leaves the label as it was.
void ChannelProfileViewController::setButtonPosition(int kind, int position, int voiceOver) {
    const auto [button, image] = menuControl(kind);
    if (!button || position < 0 || static_cast<size_t>(position) >= arrayPositions.size()) return;
    const kit::Rect frame = arrayPositions[static_cast<size_t>(position)];
    button->setFrame(frame);
    image->setFrame(frame);
    if (voiceOver >= 0 && static_cast<size_t>(voiceOver) < arrayVoiceOver.size())
        button->accessibilityLabel = arrayVoiceOver[static_cast<size_t>(voiceOver)];
    // The spinner follows the share button, 10 points in from its corner. In a frame of 40 by 40
    // its 20 by 20 sit in the middle.
    if (kind == 1) spinner->setFrame({frame.x() + 10, frame.y() + 10, 20, 20});
}

// Can be run again after a change of mode or role: it sets the visibility of the entries first and
// then corrects it per case, so later hide calls win over earlier ones. In the edit form camera,
// share and top users take positions 0, 1 and 2; when viewing, the camera is hidden and share and
// top users move up to 0 and 1. The create form keeps the camera alone.
void ChannelProfileViewController::setMenuImages() {
    if (!viewMenu) return;
    setAdminButtons();
    const auto hide = [this](int kind, bool hidden) {
        const auto [button, image] = menuControl(kind);
        button->hidden = image->hidden = hidden;
    };
    // Starting labels. setButtonPosition below replaces them where arrayVoiceOver has an entry for
    // the index it is given.
    buttonCamera->accessibilityLabel = SystemHelper::localize("label_profile_picture");
    buttonShare->accessibilityLabel = SystemHelper::localize("menu_connect_channel");
    buttonFavorite->accessibilityLabel = SystemHelper::localize("label_favorite");
    buttonFlag->accessibilityLabel = SystemHelper::localize("report_channel_title");
    buttonTopUsers->accessibilityLabel = SystemHelper::localize("top_users");
    imageProfilePicture->accessibilityLabel = SystemHelper::localize("label_profile_picture");
    scrollEx->accessibilityTraits = kit::ui::AccessibilityTraitAdjustable;

    const bool viewing = editMode == kModeListed || editMode == kModeAdd;
    hide(0, viewing);
    hide(2, true);
    hide(1, editMode != kModeEdit);
    hide(3, editMode == kModeEdit || editMode == kModeCreate);
    hide(4, editMode != kModeEdit && !viewing);
    if (viewing) hide(1, true);

    // These two buttons change their meaning with the role. Without the removal a second run would
    // leave the old action in place beside the new one, and a press would do both.
    buttonFlag->removeTargetsForControlEvent(kit::ui::ControlEvent::TouchDown);
    buttonFavorite->removeTargetsForControlEvent(kit::ui::ControlEvent::TouchDown);
    // For staff the flag button carries the QR code and the favorite button stays hidden. Others
    // get the flag at position 6 for reporting, just when viewing, and the QR code on the favorite
    // button at position 5, except in the create form.
    if (isStaff()) {
        imageFlag->image = ThemeSettings::imageNamed("qrcode.png");
        setButtonPosition(3, 6, 6);
        buttonFlag->addTarget(call(&ChannelProfileViewController::onButtonQrCode), kit::ui::ControlEvent::TouchDown);
        hide(3, false);
    } else {
        imageFlag->image = ThemeSettings::imageNamed("flag.png");
        setButtonPosition(3, 6, 5);
        if (viewing) {
            buttonFlag->addTarget(call(&ChannelProfileViewController::onButtonFlag), kit::ui::ControlEvent::TouchDown);
            hide(3, false);
        }
        imageFavorite->image = ThemeSettings::imageNamed("qrcode.png");
        setButtonPosition(2, 5, 6);
        if (editMode != kModeCreate) {
            buttonFavorite->addTarget(call(&ChannelProfileViewController::onButtonQrCode),
                                      kit::ui::ControlEvent::TouchDown);
            hide(2, false);
        }
    }
    setButtonPosition(0, 0, 0);
    if (editMode == kModeCreate) {
        // Comes after the role's part above, which shows the flag button for staff in this form
        // too, and hides it again.
        for (int kind = 1; kind <= 4; ++kind) hide(kind, true);
        return;
    }
    imageShare->image = ThemeSettings::imageNamed("button_share_blk.png");
    setButtonPosition(1, editMode == kModeEdit ? 1 : 0, 1);
    // Must follow setButtonPosition, which may have put the entry at index 1 of arrayVoiceOver
    // here.
    buttonShare->accessibilityLabel = SystemHelper::localize("menu_share_channel");
    hide(1, false);
    imageTopUsers->image = ThemeSettings::imageNamed("pedestal.png");
    setButtonPosition(4, editMode == kModeEdit ? 2 : 1, 2);
}

// Makes a button and puts it into scrollEx at y 0; adjustScrollSize gives it its real height on
// the page. It is centred on the screen's width: at 320 points, x is (320 - 288) / 2 = 16. A null
// action leaves it without a target.
std::shared_ptr<kit::ui::Button> ChannelProfileViewController::makeStaffButton(
    const std::string& titleKey, bool red, void (ChannelProfileViewController::*action)()) {
    auto button = std::make_shared<kit::ui::Button>();
    button->setTitle(SystemHelper::localize(titleKey), kit::ui::ControlState::Normal);
    button->accessibilityLabel = SystemHelper::localize(titleKey);
    if (red) {
        ThemeSettings::buttonThemeRed(*button);
    } else {
        ThemeSettings::buttonThemeNormal(*button);
    }
    const double x = (kit::Screen::bounds().width() - kStaffButtonWidth) / 2;
    button->setFrame({x, 0, kStaffButtonWidth, kStaffButtonHeight});
    if (action) button->addTarget(call(action), kit::ui::ControlEvent::TouchDown);
    scrollEx->addSubview(button);
    return button;
}

// Brings the staff buttons in line with the user's present rights and can be repeated at will.
// Signed out, all the conditions are false and existing buttons are removed.
void ChannelProfileViewController::setAdminButtons() {
    const bool signedIn = Tovik::getClient()->signedIn();
    // Makes a button just when it is wanted and missing, and takes it off the page when it is no
    // longer wanted. An existing button is kept, so a repeated run neither doubles it nor loses
    // its place.
    const auto keep = [](std::shared_ptr<kit::ui::Button>& button, bool wanted, const auto& make) {
        if (wanted && !button) button = make();
        if (!wanted && button) {
            button->removeFromSuperview();
            button.reset();
        }
    };
    const bool staff = signedIn && isStaff();
    const bool kurat = aChannel_->isKurat() || aChannel_->isKuratPlus();
    const bool ownerOrAdmin = signedIn && isOwnerOrAdmin();
    const bool owner = signedIn && aChannel_->isMine();
    // Each staff button pushes its list (ChannelProfileStaffLists.cpp).
    keep(buttonBlockedUsers, staff, [&] {
        return makeStaffButton("menu_blocked_users", false, &ChannelProfileViewController::onButtonBlockedUsers);
    });
    keep(buttonMutedUsers, staff, [&] {
        return makeStaffButton("menu_muted_users", false, &ChannelProfileViewController::onButtonMutedUsers);
    });
    keep(buttonTrustedUsers, staff && kurat, [&] {
        return makeStaffButton("menu_trusted_users", false, &ChannelProfileViewController::onButtonTrustedUsers);
    });
    keep(buttonAdmins, owner,
         [&] { return makeStaffButton("menu_admins", false, &ChannelProfileViewController::onButtonAdmins); });
    keep(buttonModerators, ownerOrAdmin, [&] {
        return makeStaffButton("menu_moderators", false, &ChannelProfileViewController::onButtonModerators);
    });
    keep(buttonDelete, owner,
         [&] { return makeStaffButton("button_delete", true, &ChannelProfileViewController::onButtonDelete); });
}

// The order of this list is the order down the page in adjustScrollSize. Buttons that were not
// made are left out and so leave no gap.
std::vector<std::shared_ptr<kit::ui::Button>> ChannelProfileViewController::staffButtons() const {
    std::vector<std::shared_ptr<kit::ui::Button>> buttons;
    for (const auto& button :
         {buttonBlockedUsers, buttonMutedUsers, buttonTrustedUsers, buttonAdmins, buttonModerators, buttonDelete})
        if (button) buttons.push_back(button);
    return buttons;
}

// Stacks the staff buttons under the information table and sets the scroll height to match. It has
// to run after the table's frame or the set of buttons changes. With the table ending at 600 and
// two buttons, they stand at 620 and 680, and the content ends at 680 + 44 + 20 = 744.
void ChannelProfileViewController::adjustScrollSize() {
    if (!scrollEx) return;
    const double infoBottom = tablePublicChannelInfo->frame().y() + tablePublicChannelInfo->frame().height();
    const auto buttons = staffButtons();
    if (!buttonBlockedUsers || buttons.empty()) {
        scrollEx->contentSize = {scrollEx->frame().width(), infoBottom + 50};
        return;
    }
    double y = infoBottom + 20;
    for (const auto& button : buttons) {
        auto frame = button->frame();
        frame.origin.y = y;
        button->setFrame(frame);
        // The step of 60 is the button's height of 44 and a gap of 16.
        y += 60;
    }
    scrollEx->contentSize = {scrollEx->frame().width(), buttons.back()->frame().y() + kStaffButtonHeight + 20};
}

bool ChannelProfileViewController::accessibilityScroll(int direction) {
    const double height = scrollEx->frame().height();
    const double content = tablePublicChannelInfo->frame().y() + tablePublicChannelInfo->contentSize.height;
    // A part of a page counts as a whole one: 1000 points of content in a height of 400 give 2.5,
    // so 3 pages. A height of 0 gives one page and avoids the division.
    const int pages = height > 0 ? static_cast<int>(std::ceil(content / height)) : 1;
    return scrollAccessibilityPage(*scrollEx, direction, pages, pageNumber);
}

// ---- The right bar buttons --------------------------------------------------------------------

void ChannelProfileViewController::setRightButton() {
    if (!tablePublicChannelInfo) return;
    const auto client = Tovik::getClient();
    const auto list = Tovik::getContactList();
    const bool listed = list && list->getChannel(aChannel_->name().value_or(""));
    // Being signed in is enough to add or create. A listed or edited channel must also be in the
    // contact list, be trending or come from an invitation. The same answer locks or frees both
    // tables.
    bool mayAct = client->signedIn();
    if (editMode == kModeListed || editMode == kModeEdit)
        mayAct = mayAct && (listed || trendingChannel || isChannelInvite);
    tablePublicChannelInfo->userInteractionEnabled = tableActions->userInteractionEnabled = mayAct;
    const auto talk = [this] {
        return UINavigationBarTovik::createButtonItem("microphone_white.png",
                                                      call(&ChannelProfileViewController::talkToChannel));
    };
    const auto save = [this](const char* key) {
        return UINavigationBarTovik::createNavButton(SystemHelper::localize(key), kit::ui::BarButtonItem::Style::Done,
                                                     call(&ChannelProfileViewController::channelAction));
    };
    std::vector<std::shared_ptr<kit::ui::BarButtonItem>> items;
    switch (editMode) {
        case kModeListed: return setDisplayProfileButtons();
        case kModeAdd:
            if (!mayAct) break;
            // For a channel that is already listed the microphone also runs channelAction, which
            // finds it in the list and closes the screen with ChannelProfileResultAdded instead of
            // adding it.
            items.push_back(listed ? UINavigationBarTovik::createButtonItem(
                                         "microphone_white.png", call(&ChannelProfileViewController::channelAction))
                                   : save("button_add"));
            break;
        case kModeEdit:
            if (!mayAct) {
                items.push_back(talk());
            } else if (profileChanged()) {
                items.push_back(save("button_save"));
            } else {
                items.push_back(talk());
                items.push_back(UINavigationBarTovik::createButtonItem(
                    aChannel_->isOnline() ? "power_button_on.png" : "power_button.png",
                    call(&ChannelProfileViewController::onPowerButton)));
            }
            break;
        case kModeCreate:
            if (mayAct) items.push_back(save("button_save"));
            break;
        default: break;
    }
    // An empty list is set too: it clears buttons left from an earlier state.
    navigationItem()->setRightBarButtonItems(items);
}

void ChannelProfileViewController::setDisplayProfileButtons() {
    if (isChannelInvite) return navigationItem()->setRightBarButtonItems({});
    std::vector<std::shared_ptr<kit::ui::BarButtonItem>> items;
    if (trendingChannel) {
        items.push_back(UINavigationBarTovik::createNavButton(SystemHelper::localize("button_add"),
                                                              kit::ui::BarButtonItem::Style::Done,
                                                              call(&ChannelProfileViewController::channelAction)));
    } else {
        items.push_back(UINavigationBarTovik::createButtonItem("microphone_white.png",
                                                               call(&ChannelProfileViewController::talkToChannel)));
    }
    const bool online = aChannel_->isOnline();
    // Waits while the state asked for differs from the real one. A press while offline sets
    // channelConnected to true; with isOnline() still false the indicator shows, and once it is
    // true the power button returns.
    if ((powerButtonPressed && channelConnected != online) || aChannel_->status() == kContactStatusConnecting) {
        auto indicator = std::make_shared<kit::ui::ActivityIndicatorView>();
        indicator->setFrame({0, 0, 40, 25});
        indicator->startAnimating();
        items.push_back(kit::ui::BarButtonItem::withCustomView(indicator));
    } else {
        // The request is fulfilled, so it is forgotten. Otherwise a connection lost later would
        // look like a press still waiting, and the indicator would come back.
        if (channelConnected == online) powerButtonPressed = false;
        items.push_back(UINavigationBarTovik::createButtonItem(online ? "power_button_on.png" : "power_button.png",
                                                               call(&ChannelProfileViewController::onPowerButton)));
    }
    navigationItem()->setRightBarButtonItems(items);
}

// Replaces all the right buttons, so Add or Save cannot be pressed again from the bar until
// setRightButton puts buttons back.
void ChannelProfileViewController::showSpinner() {
    auto indicator = std::make_shared<kit::ui::ActivityIndicatorView>();
    indicator->setFrame({0, 0, 20, 20});
    indicator->startAnimating();
    navigationItem()->setRightBarButtonItems({kit::ui::BarButtonItem::withCustomView(indicator)});
}

// ---- The menu bar's hiding --------------------------------------------------------------------

void ChannelProfileViewController::startViewMenuTimer() {
    // One timer at a time: a second start does not prolong the first. To begin the wait anew, call
    // stopViewMenuTimer before.
    if (viewMenuHideTimer) return;
    viewMenuHideTimer = kit::RunLoopTimer::schedule<ChannelProfileViewController>(
        kit::RunLoop::main(), kMenuHideSeconds, false, self(),
        [](ChannelProfileViewController& screen) { screen.hideViewMenu(); });
}

void ChannelProfileViewController::stopViewMenuTimer() {
    if (viewMenuHideTimer) viewMenuHideTimer->invalidate();
    viewMenuHideTimer.reset();
}

// What the timer calls. The timer is cleared even though it has just fired, because
// startViewMenuTimer does nothing while the member is set.
void ChannelProfileViewController::hideViewMenu() {
    stopViewMenuTimer();
    hideViewMenu(true);
}

// With force false it switches the bar: shown, it slides out; otherwise it slides in. With force
// true it can just hide, and a bar that is not shown stays as it is.
void ChannelProfileViewController::hideViewMenu(bool force) {
    // With a screen reader running the bar is left as it stands, so its buttons do not vanish
    // under the user.
    if (kit::ScreenReader::isRunning()) return;
    const auto menu = viewMenu;
    const kit::Rect full = fmViewMenu;
    // The bottom edge stays where it is: a bar at y 160 with height 40 collapses to y 200 with
    // height 0.
    const kit::Rect collapsed{full.x(), full.y() + full.height(), full.width(), 0};
    // Sliding out it counts as hidden already: a tap then brings it back.
    const bool shown = !menu->hidden && menu->frame() == full;
    if (!shown && !force) {
        // It rises from the picture's edge and hides again once it has stood whole for
        // kMenuHideSeconds.
        menu->hidden = false;
        menu->setFrame(collapsed);
        const std::weak_ptr<ChannelProfileViewController> weak = self();
        kit::ui::Animation::animateWithDuration(kMenuInSeconds, [menu, full] { menu->setFrame(full); },
                                                [weak](bool) {
                                                    const auto screen = weak.lock();
                                                    // By the end of the animation the screen may be
                                                    // gone, covered, or its bar hidden again; in those
                                                    // cases no timer is started.
                                                    if (screen && !screen->viewMenu->hidden && screen->isVisible())
                                                        screen->startViewMenuTimer();
                                                });
        return;
    }
    if (!shown) return;
    // Hidden, it keeps its whole frame: the next showing starts from a bar that is
    // either shown whole or not at all. A bar shown again meanwhile stays.
    kit::ui::Animation::animateWithDuration(
        kMenuOutSeconds, [menu, collapsed] { menu->setFrame(collapsed); },
        [menu, full, collapsed](bool) {
            // A frame other than the collapsed one means that the bar was brought back during the
            // animation, and hiding it now would undo that.
            if (menu->hidden || menu->frame() != collapsed) return;
            menu->hidden = true;
            menu->setFrame(full);
        });
}

// A tap on the picture switches the bar. The timer is stopped first, so that one left from an
// earlier showing cannot cut the new one short.
void ChannelProfileViewController::onButtonProfilePicture() {
    stopViewMenuTimer();
    hideViewMenu(false);
}

}  // namespace tovik
