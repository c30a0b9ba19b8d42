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

// The base of the account screens: each holds its delegate. The welcome screen, the sign-in and
// sign-up forms have files of their own.
class AccountScreen : public kit::ui::ViewController {
public:
    std::weak_ptr<AccountScreensDelegate> delegate;
};

}  // namespace tovik
