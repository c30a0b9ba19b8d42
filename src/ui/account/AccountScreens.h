#pragma once

#include <memory>

#include "kit/ui/ViewController.h"

namespace tovik {

class AccountEntry;
class CreateAccountViewController;
class ErrorEvent;
class SignInViewController;
class UpdateUserInfoViewController;
class WelcomeViewController;

// What the welcome and account screens tell the shell.
class AccountScreensDelegate {
public:
    virtual ~AccountScreensDelegate() = default;
    // accountType: 0 a new account, 1 an existing one, 2 the enterprise sign-in.
    virtual void welcomeViewController(WelcomeViewController& screen, int accountType) = 0;
    virtual void signInViewController(SignInViewController& screen, bool result,
                                      const std::shared_ptr<AccountEntry>& account) = 0;
    virtual void createAccountViewController(CreateAccountViewController& screen, bool result,
                                             const std::shared_ptr<AccountEntry>& account) = 0;
    virtual void updateUserInfoViewController(UpdateUserInfoViewController& screen, bool accountDeleted) = 0;
};

// Least forms of the account screens: each holds its delegate.
class AccountScreen : public kit::ui::ViewController {
public:
    std::weak_ptr<AccountScreensDelegate> delegate;
};

class WelcomeViewController : public AccountScreen {};

class SignInViewController : public AccountScreen {
public:
    SignInViewController() = default;
    // YES: the enterprise sign-in.
    static std::shared_ptr<SignInViewController> initWithMesh(bool mesh) {
        auto screen = std::make_shared<SignInViewController>();
        screen->mesh_ = mesh;
        return screen;
    }
    // The sign-in again of the account whose sign-in failed with the error.
    static std::shared_ptr<SignInViewController> initWithAccount(std::shared_ptr<AccountEntry> account,
                                                                 std::shared_ptr<const ErrorEvent> error) {
        auto screen = std::make_shared<SignInViewController>();
        screen->account_ = std::move(account);
        screen->error_ = std::move(error);
        return screen;
    }
    bool isMesh() const { return mesh_; }
    const std::shared_ptr<AccountEntry>& account() const { return account_; }
    const std::shared_ptr<const ErrorEvent>& error() const { return error_; }

private:
    bool mesh_ = false;
    std::shared_ptr<AccountEntry> account_;
    std::shared_ptr<const ErrorEvent> error_;
};

class CreateAccountViewController : public AccountScreen {};

// The profile editor: a Cancel button, or a Skip button for a new account.
class UpdateUserInfoViewController : public AccountScreen {
public:
    bool showCancel = true;
    bool showSkip = false;
};

}  // namespace tovik
