#pragma once

#include <memory>

#include "kit/ui/View.h"

namespace tovik {

class AccountEntry;
class AccountsGridView;

// What the grid asks of its owner about the account concerned.
enum AccountsGridAction {
    // An account picked (or signed in to from the add-account screen).
    AccountsGridActionSwitch = 1,
    // The same, even for the active account.
    AccountsGridActionForceSwitch = 2,
    // The active account removed (no account: the list became empty).
    AccountsGridActionActiveRemoved = 3,
    AccountsGridActionCreated = 4,
};

class AccountsGridViewDelegate {
public:
    virtual ~AccountsGridViewDelegate() = default;
    virtual void accountsGridView(AccountsGridView& grid, int action, const std::shared_ptr<AccountEntry>& account) = 0;
};

// The grid of stored accounts in the left menu. Stands in for the full grid: it
// holds its delegate and its keep-visible flag and answers as a test tells it.
// Main thread only.
class AccountsGridView : public kit::ui::View {
public:
    void setDelegate(const std::weak_ptr<AccountsGridViewDelegate>& delegate) { delegate_ = delegate; }
    // True while its add-account screen is presented: the menu leaves it open.
    bool keepVisible = false;
    // Nothing of the theme shows in this form yet.
    void updateThemeDetails() {}
    // As the user's action in the grid would: the delegate hears it.
    void answer(int action, const std::shared_ptr<AccountEntry>& account) {
        if (const auto owner = delegate_.lock()) owner->accountsGridView(*this, action, account);
    }

private:
    std::weak_ptr<AccountsGridViewDelegate> delegate_;
};

}  // namespace tovik
