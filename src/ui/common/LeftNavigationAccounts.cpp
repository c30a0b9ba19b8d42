// The left menu's accounts grid and account switching: the grid drops over the
// table, its picks become account-store and hub calls, and a change that needs the
// hub signed out first completes on the sign-out event. Main thread only.
#include <numbers>

#include "app/TovikAppDelegate.h"
#include "contacts/ProfileList.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "kit/ui/Animation.h"
#include "signin/AccountManager.h"
#include "ui/common/LeftNavigationViewController.h"
#include "ui/common/Slydeck.h"
#include "ui/profile/UpdateUserInfoViewController.h"

namespace tovik {

namespace {

kit::Rect withY(kit::Rect frame, double y) { return {frame.x(), y, frame.width(), frame.height()}; }

bool signedInOrSigningIn() {
    const auto& hub = Tovik::getClient();
    return hub->signedIn() || hub->signingIn();
}

// The account the person switched to stays signed out, as its own status is
// Offline: he is told so, and how to sign it in, instead of seeing nothing happen.
void goOfflineSaying(const AccountEntry& account) {
    Tovik::getClient()->wentOffline();
    TovikAppDelegate::sharedInstance().showToastMessage(
        SystemHelper::localize("toast_account_stays_offline", "%username%", account.username()));
}

}  // namespace

// The grid's vertical position is the state: opened it rests at y 0, closed it waits above its
// parent at minus the view's height, such as -568 for a height of 568. A null layout, before the
// view is loaded, counts as closed.
bool LeftNavigationViewController::gridOpen() const {
    return layout_ && layout_->accountsGridView->frame().y() >= 0;
}

void LeftNavigationViewController::onButtonAccounts() {
    if (!layout_) return;
    auto& l = *layout_;
    if (gridOpen()) {
        animateGrid(-view()->bounds().height(), false, false);
        return;
    }
    const auto& hub = Tovik::getClient();
    // Opening is refused while the hub is changing its sign-in state. The check comes after the
    // closing branch, so an open grid can still be closed then.
    if (hub->signingIn() || hub->signingOut()) return;
    l.transparentView->addSubview(l.accountsGridView);
    l.accountsGridView->willMoveToSuperview(true);
    l.accountsGridView->clipsToBounds = true;
    // The grid slides in from above this view, so clipping hides the part that has not yet come
    // below its top edge.
    l.transparentView->clipsToBounds = true;
    animateGrid(0, true, true);
}

void LeftNavigationViewController::animateGrid(double targetY, bool interaction, bool opening) {
    auto& l = *layout_;
    // The transparent view lies over the table. With interaction off, touches fall through to the
    // rows; with it on, the grid gets them, and the table is hidden from accessibility for as
    // long.
    l.transparentView->userInteractionEnabled = interaction;
    l.leftNavigation->accessibilityElementsHidden = interaction;
    // Half a turn down while open, a whole turn back to rest when closing.
    const double angle = opening ? std::numbers::pi : 2 * std::numbers::pi;
    auto grid = l.accountsGridView;
    auto arrow = l.buttonAccounts;
    std::weak_ptr<LeftNavigationViewController> weak = self();
    kit::ui::Animation::animateWithDuration(
        kGridSeconds, 0, kit::ui::Animation::CurveLinear,
        [grid, arrow, targetY, angle] {
            grid->setFrame(withY(grid->frame(), targetY));
            arrow->transform = kit::AffineTransform::rotation(angle);
        },
        [weak, opening](bool) {
            // The closures hold the grid and arrow strongly but the menu weakly, so it may be gone
            // here. The closed grid is detached now and not earlier, or it would vanish before
            // sliding out.
            auto menu = weak.lock();
            if (!menu) return;
            if (opening) {
                menu->gridBounce();
            } else {
                menu->layout_->accountsGridView->willMoveToSuperview(false);
                menu->layout_->accountsGridView->removeFromSuperview();
            }
        });
}

void LeftNavigationViewController::gridBounce() {
    auto grid = layout_->accountsGridView;
    kit::ui::Animation::animateWithDuration(
        kGridBounceSeconds, [grid] { grid->setFrame(withY(grid->frame(), -5)); },
        [grid](bool) {
            kit::ui::Animation::animateWithDuration(kGridBounceSeconds,
                                                    [grid] { grid->setFrame(withY(grid->frame(), 0)); });
        });
}

void LeftNavigationViewController::accountsGridView(AccountsGridView&, int action,
                                                    const std::shared_ptr<AccountEntry>& account) {
    // Every action closes the grid; one that came with the grid closed leaves it so.
    if (gridOpen()) onButtonAccounts();
    const auto& hub = Tovik::getClient();
    switch (action) {
        case AccountsGridActionCreated:
            showUpdateNewUserProfile();
            newAccountCreated(account);
            return;
        case AccountsGridActionSwitch:
        case AccountsGridActionForceSwitch: {
            if (!account) return;
            if (hub->signingIn()) {
                if (hub->signingOut()) {
                    switchAccount_ = account;
                } else {
                    switchAccount(account);
                }
                return;
            }
            // A sign-out is under way, so the pick is parked; signOutCompleted finds it there and
            // does the switch.
            if (hub->signingOut()) {
                switchAccount_ = account;
                return;
            }
            const bool same = StringHelper::safeCompareIgnoreCase(AccountManager::getFullNameForAccount(*account),
                                                                  AccountManager::getFullName());
            if (action == AccountsGridActionForceSwitch || !same) {
                // Parked before signOut is called, so that the completion event finds it. When the
                // hub is already signed out no such event is due, and the switch is made directly.
                switchAccount_ = account;
                if (signedInOrSigningIn()) {
                    hub->signOut();
                } else {
                    switchAccount(account);
                }
                return;
            }
            if (hub->signedIn()) return;
            activeAccount_ = AccountManager::getActiveAccount();
            if (activeAccount_ && activeAccount_->onlineStatus() != 0) {
                TovikAppDelegate::sharedInstance().autoSignIn();
            } else if (activeAccount_) {
                goOfflineSaying(*activeAccount_);
            } else {
                hub->wentOffline();
            }
            return;
        }
        case AccountsGridActionActiveRemoved:
            if (AccountManager::getAccountList().empty()) {
                TovikAppDelegate::sharedInstance().showWelcomeScreen();
                return;
            }
            if (hub->signingOut() || hub->signedIn()) {
                // signOutCompleted takes this account up, unless switchAccount_ is set too, which
                // goes first.
                nextActiveAccount_ = account;
            } else {
                handleDeletedAccount(account);
            }
            return;
        default: return;
    }
}

void LeftNavigationViewController::newAccountCreated(const std::shared_ptr<AccountEntry>& account) {
    switchAccount_ = account;
    if (signedInOrSigningIn()) {
        Tovik::getClient()->signOut();
    } else {
        switchAccount(account);
    }
}

// A stored status other than 0 signs in here, so a busy account (2) does too, whereas
// handleDeletedAccount asks for exactly 1.
void LeftNavigationViewController::switchAccount(const std::shared_ptr<AccountEntry>& account) {
    if (account && signedInOrSigningIn()) TLOG_INFO("[LNC] Not calling autosignin!!!!");
    activateAccount(account, account && account->onlineStatus() != 0);
}

void LeftNavigationViewController::handleDeletedAccount(const std::shared_ptr<AccountEntry>& account) {
    if (account && signedInOrSigningIn()) TLOG_DEBUG("[LNC] Not calling autosignin after a removed account");
    // Only an account stored as online signs in by itself after a removal.
    activateAccount(account, account && account->onlineStatus() == 1);
}

// Does the work for both a switch and a removal. With the hub signed in or signing in, the active
// account is left alone and just the menu's own copies are refreshed. Otherwise a busy account (2)
// taken after a removal goes offline without a toast, since signsIn is false and its status is not
// 0. A null account causes a reload and keeps any parked account.
void LeftNavigationViewController::activateAccount(const std::shared_ptr<AccountEntry>& account, bool signsIn) {
    if (account) {
        if (!signedInOrSigningIn()) {
            // autoSignIn is given no account, so the new one has to be active before it runs.
            AccountManager::setActiveAccount(account);
            if (signsIn) {
                TovikAppDelegate::sharedInstance().autoSignIn();
            } else if (account->onlineStatus() == 0) {
                goOfflineSaying(*account);
            } else {
                Tovik::getClient()->wentOffline();
            }
        }
        activeAccount_ = AccountManager::getActiveAccount();
        refreshProfile();
        // Cleared so that a later sign-out does not repeat the switch. Coming from
        // signOutCompleted, account is a reference to one of these two members and becomes null
        // here, so it must not be used below.
        switchAccount_.reset();
        nextActiveAccount_.reset();
    }
    reloadData();
}

void LeftNavigationViewController::onButtonProfile() {
    const auto& hub = Tovik::getClient();
    if (Version::isMesh()) {
        if (!hub->signedIn()) return;
        auto screen = std::make_shared<CustomStatusViewController>();
        screen->setDelegate(std::static_pointer_cast<CustomStatusViewControllerDelegate>(self()));
        presentInNavigation(screen);
        return;
    }
    if (!hub->signedIn()) hub->signIn();
    auto editor = UpdateUserInfoViewController::init();
    editor->delegate = std::static_pointer_cast<AccountScreensDelegate>(self());
    // For a new profile the editor offers Skip instead of Cancel; the flag is cleared after use,
    // so the next opening offers Cancel again.
    editor->setShowCancel(!updateNewProfile_);
    editor->setShowSkip(updateNewProfile_);
    presentInNavigation(editor);
    updateNewProfile_ = false;
}

void LeftNavigationViewController::showProfileReminder() {
    if (SystemHelper::shouldRemindToUpdateProfile()) Tovik::getClient()->remindToUpdateProfile();
}

void LeftNavigationViewController::customStatusViewController(CustomStatusViewController& screen) {
    dismissPresented(true);
    screen.setDelegate({});
    reloadData();
}

void LeftNavigationViewController::updateUserInfoViewController(UpdateUserInfoViewController& editor,
                                                                bool accountDeleted) {
    const auto deck = container();
    dismissPresented(true);
    if (accountDeleted) {
        signOut();
        // The account to remove is taken from activeAccount_, so this has to come before the
        // pointer is read again; the sign-in that follows is then for the account that
        // AccountManager names as active.
        if (activeAccount_) AccountManager::removeAccount(activeAccount_);
        activeAccount_ = AccountManager::getActiveAccount();
        TovikAppDelegate::sharedInstance().autoSignIn();
    }
    editor.delegate.reset();
    deck->showLeftController(true);
    reloadData();
}

}  // namespace tovik
