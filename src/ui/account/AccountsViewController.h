#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hub/events/Event.h"
#include "kit/graphics/Geometry.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NotificationCenter.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "ui/account/AccountRowEntry.h"
#include "ui/account/AccountScreens.h"
#include "ui/account/SignInTableViewCell.h"

namespace tovik {

class AccountEntry;

// The parts of an account form's interface file: the form table in a scroll view with the
// labels and buttons under it.
class AccountFormLayout : public kit::ui::View {
public:
    std::shared_ptr<kit::ui::ScrollView> scrollView;
    std::shared_ptr<kit::ui::TableView> tableAccount;
    std::shared_ptr<kit::ui::Label> labelInformation;
    std::shared_ptr<kit::ui::Label> labelErrorDetail;
    std::shared_ptr<kit::ui::Label> labelReconnect;
    std::shared_ptr<kit::ui::Button> buttonSupport;
    std::shared_ptr<kit::ui::Button> buttonForgotPassword;
    // The table's height: at least its minimum, else the constant the form sets.
    double tableHeightMinimum = 0;
    double tableHeightConstant = 0;

    // The table's height, then the labels and buttons one under the other.
    void layoutSubviews() override;
    // The layout every form's file holds.
    static std::shared_ptr<AccountFormLayout> make();
};

// The base of the forms that ask for account data (sign-in, sign-up, password recovery): rows
// by type with their checks and error texts, four cached form cells, the edited field kept
// above the keyboard, the busy indicator, the table height following the rows, and alerts. It
// does nothing on Continue; each form builds its rows, supplies the table and answers its
// cells. Main thread only.
class AccountsViewController : public AccountScreen,
                               public kit::ui::TableViewDataSource,
                               public kit::ui::TableViewDelegate,
                               public SignInTableViewCellDelegate,
                               public EventListener {
public:
    static constexpr double kMinimumTableHeight = 275;
    static constexpr double kEstimatedRowHeight = SignInTableViewCell::kRowHeight;
    static constexpr double kErrorRowHeightLegacy = 84;
    static constexpr int kCachedCells = 4;
    static constexpr int kFirstAlertControllerPlatform = 8;

    ~AccountsViewController() override;

    // The account the form fills in; a new empty one is made at load when none was set.
    const std::shared_ptr<AccountEntry>& account() const { return account_; }
    void setAccount(std::shared_ptr<AccountEntry> entry) { account_ = std::move(entry); }
    std::vector<AccountRowEntry> arrayRows;
    std::vector<std::shared_ptr<SignInTableViewCell>> arrayCachedCells;
    std::weak_ptr<kit::ui::TextField> activeTextField;
    const std::shared_ptr<AccountFormLayout>& layout() const { return layout_; }
    kit::Rect keyboardEndFrame() const { return keyboardEndFrame_; }

    // Rows by type: the first record of a type is the row of that type.
    AccountRowEntry* accountEntryForType(int type);
    bool rowTypeValid(int type) const;
    std::string valueForRow(int type) const;
    void setValueForRow(const std::string& value, int type);
    void setCellError(int type, const std::string& error);
    void clearErrorCells();

    // The checks (true: valid); validateOnly false shows a failure under its row.
    bool isValidEntry(int type, const std::string& value, bool validateOnly);
    bool isValidEntry(const AccountRowEntry& row, bool validateOnly) {
        return isValidEntry(row.type, row.value.value_or(""), validateOnly);
    }
    virtual bool isValidUsername(const std::string& value, bool validateOnly);
    bool isValidPassword(const std::string& value, bool validateOnly);
    bool isValidEmailAddress(const std::string& value, bool validateOnly);
    bool isValidNetwork(const std::string& value, bool validateOnly);
    virtual bool validInputComplete() { return false; }

    void setBusy(const std::string& text);
    void setIdle();
    bool rightButtonEnabled() const;
    void setRightButtonEnabled(bool enabled);

    void reloadTable();
    void reloadTableCell(int type);
    void refreshTableHeight();
    void adjustTableHeight();

    void alertMessage(const std::string& message);
    void alertMessage(const std::string& message, const std::string& title, const std::string& cancelText,
                      std::function<void()> completion = {});

    void showRightContinueButton();
    virtual void continuePressed() {}
    virtual void onBackPressed();
    void dismissKeyboard();

    // The keyboard's notices: the edited field's bottom goes onto the keyboard's top.
    void keyboardWillShow(const kit::Rect& keyboardFrame);
    void keyboardWillHide();

    // Table: one section, rows sized by their cells.
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForHeaderInSection(kit::ui::TableView&, int64_t) override { return 0.1; }
    std::optional<double> heightForFooterInSection(kit::ui::TableView&, int64_t) override { return 0.1; }

    // Clears the row's error and redraws it.
    void signInTableViewCellErrorCleared(SignInTableViewCell& cell) override;
    // The row's check is shown once its field loses the focus.
    void signInTableViewCellDidEndEditing(SignInTableViewCell& cell) override { showEntryCheck(cell.tag); }

protected:
    AccountsViewController();
    // Shows the check of the row of the type: the row redrawn when it passes, the table
    // resized for the failure's text when it does not; an empty row is left as it is.
    // Answers whether it passed.
    bool showEntryCheck(int type);
    // Return in a row's field: whether its text passes; when it does not, the failure
    // shows under the row.
    bool entryPassesOnReturn(SignInTableViewCell& cell);
    // The file named after the form; a file without the parts gets the built-in layout.
    void loadNamedView(const std::string& nibName);
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    virtual void loadCachedCells();
    // The common look of a text row's cell: tag, titles, placeholder, value and error.
    std::shared_ptr<SignInTableViewCell> configuredCell(size_t index, const AccountRowEntry& row);
    // Hears the hub from now on, or no more.
    void listen(bool on);
    // A weakly held call of one of this form's operations, for buttons and timers.
    template <class Form>
    std::function<void()> call(void (Form::*action)()) {
        std::weak_ptr<Form> weak = std::dynamic_pointer_cast<Form>(shared_from_this());
        return [weak, action] {
            if (auto form = weak.lock()) ((*form).*action)();
        };
    }

    std::shared_ptr<AccountEntry> account_;
    std::shared_ptr<AccountFormLayout> layout_;
    bool reloadingTable_ = false;

private:
    kit::Rect keyboardEndFrame_;
    // The stack the form showed in last.
    std::weak_ptr<kit::ui::NavigationController> stack_;
    std::shared_ptr<kit::ui::TapGestureRecognizer> tapRecognizer_;
    std::vector<kit::ui::NotificationCenter::ObserverId> keyboardObservers_;
};

}  // namespace tovik
