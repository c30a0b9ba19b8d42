#pragma once

#include <memory>

#include "kit/ui/NavigationController.h"
#include "kit/ui/ViewController.h"
#include "ui/common/EmptyViewController.h"
#include "ui/common/SafeNavigationController.h"

namespace tovik {

class AccountEntry;

// The side menu's left screen as the shell reaches it. Least form: it keeps what it
// was asked to show.
class LeftNavigationViewController : public kit::ui::ViewController {
public:
    void showUpdateNewUserProfile() { updateProfileShown_ = true; }
    void newAccountCreated(std::shared_ptr<AccountEntry> account) { newAccount_ = std::move(account); }
    bool updateProfileShown() const { return updateProfileShown_; }
    const std::shared_ptr<AccountEntry>& newAccount() const { return newAccount_; }

private:
    bool updateProfileShown_ = false;
    std::shared_ptr<AccountEntry> newAccount_;
};

// The side-menu container around the screens' navigation stack. Least form: the
// two screens it holds. Main thread only.
class Slydeck : public kit::ui::ViewController {
public:
    static constexpr double kDelayedAlertsSeconds = 0.3;

    explicit Slydeck(std::shared_ptr<kit::ui::NavigationController> root)
        : rootViewController_(std::move(root)), leftViewController_(std::make_shared<LeftNavigationViewController>()) {}
    // The first root, at launch and when the screens come back from the
    // background: a blank screen inside a SafeNavigationController.
    static std::shared_ptr<Slydeck> withEmptyRoot() {
        return std::make_shared<Slydeck>(
            SafeNavigationController::initWithRootViewController(std::make_shared<EmptyViewController>()));
    }

    const std::shared_ptr<kit::ui::NavigationController>& rootViewController() const { return rootViewController_; }
    const std::shared_ptr<LeftNavigationViewController>& leftViewController() const { return leftViewController_; }
    void setLeftViewController(std::shared_ptr<LeftNavigationViewController> left) {
        leftViewController_ = std::move(left);
    }
    // Rebuilds the navigation-bar buttons, which show the Bluetooth LE state; the
    // least form counts the rebuilds.
    void resetNavButtons() { ++navButtonResets_; }
    int navButtonResets() const { return navButtonResets_; }

protected:
    // Ends the delegate's root building, if under way, kDelayedAlertsSeconds later.
    void viewDidLoad() override;

private:
    int navButtonResets_ = 0;
    std::shared_ptr<kit::ui::NavigationController> rootViewController_;
    std::shared_ptr<LeftNavigationViewController> leftViewController_;
};

}  // namespace tovik
