#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "hub/events/Event.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/TableView.h"
#include "kit/ui/View.h"
#include "ui/account/AddAccountViewController.h"
#include "ui/account/ImageGridTableViewCell.h"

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

// The stored accounts as tiles in the left menu, the active one first and ringed, with a tile
// that adds an account. A tap reports a switch to the owner; the Edit button turns on a delete
// mode whose taps remove an account after a confirmation. Without a network connection every tap
// only shows a toast. Main thread only.
class AccountsGridView : public kit::ui::View,
                         public kit::ui::TableViewDataSource,
                         public kit::ui::TableViewDelegate,
                         public ImageGridCellDelegate,
                         public AddAccountViewDelegate,
                         public kit::ui::AlertViewDelegate,
                         public EventListener {
public:
    static constexpr double kRowHeight = 120;
    static constexpr double kFooterHeight = 44;
    static constexpr double kWideScreen = 414;
    static constexpr double kRingWidth = 3;

    AccountsGridView();
    ~AccountsGridView() override;

    void setDelegate(const std::weak_ptr<AccountsGridViewDelegate>& delegate) { delegate_ = delegate; }
    // True while its add-account screen is presented: the menu leaves it open.
    bool keepVisible = false;
    int columns() const { return columns_; }
    bool deleteMode() const { return deleteMode_; }
    const std::vector<std::shared_ptr<AccountEntry>>& accountList() const { return accountList_; }
    const std::shared_ptr<kit::ui::TableView>& tableAccounts() const { return tableAccounts_; }
    const std::shared_ptr<kit::ui::Button>& buttonEdit() const { return buttonEdit_; }
    const std::shared_ptr<kit::ui::AlertView>& currentAlertView() const { return currentAlertView_; }

    // The menu tells the grid as it goes into its view and out of it.
    void willMoveToSuperview(bool into);
    void reloadData();
    void updateThemeDetails();
    void onButtonEdit();
    void getProfiles();
    static void imageForAccount(const AccountEntry& account, const std::shared_ptr<kit::ui::ImageView>& view);

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override {
        return kRowHeight;
    }
    void willDisplayCell(kit::ui::TableView&, kit::ui::TableViewCell& cell, kit::ui::IndexPath indexPath) override;
    void imageGridTableViewCell(ImageGridTableViewCell& cell, int index) override;
    void addAccountViewController(AddAccountViewController& screen, const std::shared_ptr<AccountEntry>& account,
                                  int action) override;
    void clickedButtonAtIndex(kit::ui::AlertView& alert, int index) override;
    void onEvent(const std::shared_ptr<const Event>& event) override;
    void layoutSubviews() override;

private:
    void setUp();
    void report(int action, const std::shared_ptr<AccountEntry>& account);
    void showAccount(ImageGridTableViewCell::Tile& tile, size_t index);
    void showAddTile(ImageGridTableViewCell::Tile& tile);
    void ring(ImageGridTableViewCell::Tile& tile);

    std::weak_ptr<AccountsGridViewDelegate> delegate_;
    std::shared_ptr<kit::ui::View> contentView_;
    std::shared_ptr<kit::ui::TableView> tableAccounts_;
    std::shared_ptr<kit::ui::View> footerView_;
    std::shared_ptr<kit::ui::Button> buttonEdit_;
    std::shared_ptr<kit::ui::Button> buttonDelete_;
    std::vector<std::shared_ptr<AccountEntry>> accountList_;
    int columns_ = 2;
    bool deleteMode_ = false;
    bool wired_ = false;
    std::shared_ptr<kit::ui::AlertView> currentAlertView_;
    // The account the open confirmation would remove.
    size_t alertAccountIndex_ = 0;
};

}  // namespace tovik
