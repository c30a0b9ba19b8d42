#pragma once

#include <memory>
#include <string>

#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"

namespace tovik {

class AccountEntry;
class CreateAccountViewController;
class ErrorEvent;
class SignInViewController;
class UpdateUserInfoViewController;
class WelcomeViewController;

// What the welcome and account screens tell their opener (the shell, the left
// menu); an opener hears only the screens it opens.
class AccountScreensDelegate {
public:
    virtual ~AccountScreensDelegate() = default;
    // accountType: 0 a new account, 1 an existing one, 2 the enterprise sign-in.
    virtual void welcomeViewController(WelcomeViewController&, int /*accountType*/) {}
    virtual void signInViewController(SignInViewController&, bool /*result*/,
                                      const std::shared_ptr<AccountEntry>& /*account*/) {}
    virtual void createAccountViewController(CreateAccountViewController&, bool /*result*/,
                                             const std::shared_ptr<AccountEntry>& /*account*/) {}
    virtual void updateUserInfoViewController(UpdateUserInfoViewController&, bool /*accountDeleted*/) {}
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
    // The sign-in again of a stored account, after the error that refused it.
    static std::shared_ptr<SignInViewController> initWithAccount(const std::shared_ptr<AccountEntry>& account,
                                                                 const std::shared_ptr<const ErrorEvent>& error);
    bool isMesh() const { return mesh_; }
    const std::shared_ptr<AccountEntry>& account() const { return account_; }
    const std::shared_ptr<const ErrorEvent>& error() const { return error_; }
    // Closes as the user would: signed in (result) or not, with the account.
    void answer(bool result, const std::shared_ptr<AccountEntry>& account);

private:
    bool mesh_ = false;
    std::shared_ptr<AccountEntry> account_;
    std::shared_ptr<const ErrorEvent> error_;
};

class CreateAccountViewController : public AccountScreen {};

}  // namespace tovik
