#pragma once

#include <any>
#include <memory>

#include "kit/ui/View.h"

namespace tovik {

class AccountsGridView;

// What the grid asks of its owner; the object is the AccountEntry concerned.
enum AccountsGridAction {
    AccountsGridActionSwitch = 1,
    AccountsGridActionForceSwitch = 2,
    AccountsGridActionActiveRemoved = 3,
    AccountsGridActionCreated = 4,
};

class AccountsGridViewDelegate {
public:
    virtual ~AccountsGridViewDelegate() = default;
    virtual void accountsGridView(AccountsGridView& grid, int action, const std::any& object) = 0;
};

// The grid of the stored accounts. Least form: its delegate, whether it must stay
// shown while its owner goes, and a count of the theme updates asked of it.
class AccountsGridView : public kit::ui::View {
public:
    std::weak_ptr<AccountsGridViewDelegate> delegate;
    bool keepVisible = false;
    void updateThemeDetails() { ++themeUpdates_; }
    int themeUpdates() const { return themeUpdates_; }

private:
    int themeUpdates_ = 0;
};

}  // namespace tovik
