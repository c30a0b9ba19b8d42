#pragma once

#include <memory>
#include <string>

#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"

namespace tovik {

class AccountEntry;
class AccountsGridView;
class ErrorEvent;
class CreateAccountViewController;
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

// The profile editor of the active account.
class UpdateUserInfoViewController : public AccountScreen {
public:
    UpdateUserInfoViewController();
    bool showCancel() const { return showCancel_; }
    void setShowCancel(bool show) { showCancel_ = show; }
    bool showSkip() const { return showSkip_; }
    void setShowSkip(bool show) { showSkip_ = show; }
    // Closes as the user would.
    void answer(bool accountDeleted);

private:
    bool showCancel_ = false;
    bool showSkip_ = false;
};

// What the accounts grid tells the left menu. Actions: 1 an account picked (or
// signed in to from the add-account screen), 3 the active account removed (or the
// list became empty), 4 an account created.
class AccountsGridViewDelegate {
public:
    virtual ~AccountsGridViewDelegate() = default;
    virtual void accountsGridView(AccountsGridView& grid, int action, const std::shared_ptr<AccountEntry>& object) = 0;
};

// The grid of stored accounts in the left menu. Stands in for the full grid: it
// holds its delegate and its keep-visible flag and answers as a test tells it.
class AccountsGridView : public kit::ui::View {
public:
    static constexpr int kAccountPicked = 1;
    static constexpr int kActiveAccountRemoved = 3;
    static constexpr int kAccountCreated = 4;

    void setDelegate(const std::weak_ptr<AccountsGridViewDelegate>& delegate) { delegate_ = delegate; }
    // True while its add-account screen is presented: the menu leaves it open.
    bool keepVisible = false;
    // Nothing of the theme shows in this form yet.
    void updateThemeDetails() {}
    void answer(int action, const std::shared_ptr<AccountEntry>& object);

private:
    std::weak_ptr<AccountsGridViewDelegate> delegate_;
};

}  // namespace tovik
