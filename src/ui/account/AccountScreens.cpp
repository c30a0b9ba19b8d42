#include "ui/account/AccountScreens.h"

#include "signin/AccountManager.h"
#include "ui/common/ScreenCreations.h"

namespace tovik {

std::shared_ptr<SignInViewController> SignInViewController::initWithAccount(
    const std::shared_ptr<AccountEntry>& account, const std::shared_ptr<const ErrorEvent>& error) {
    auto screen = std::make_shared<SignInViewController>();
    screen->account_ = account;
    screen->error_ = error;
    ScreenCreations::add("SignInViewController initWithAccount:error: " + (account ? account->username() : "nil"));
    return screen;
}

void SignInViewController::answer(bool result, const std::shared_ptr<AccountEntry>& account) {
    if (const auto opener = delegate.lock()) opener->signInViewController(*this, result, account);
}

}  // namespace tovik
