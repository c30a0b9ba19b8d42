#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hub/events/Event.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"

namespace tovik {

class EditingTableViewCell;

// Changes the active account's password: the current password, the new one and
// its confirmation, checked here in that order (signed in, the current password,
// the password policy, the confirmation) before the hub asks the login server.
// All three are trimmed as sign-in trims a password, so that the new one is the
// one that signs in. The outcome comes as an alert; after a success its button
// goes back, once. Nothing is reported to the opener. Main thread only.
class ChangePasswordViewController : public kit::ui::ViewController,
                                     public EventListener,
                                     public kit::ui::TableViewDataSource,
                                     public kit::ui::TableViewDelegate,
                                     public kit::ui::TextFieldDelegate,
                                     public kit::ui::AlertViewDelegate {
public:
    static constexpr int kVisibleScreenCode = 70;
    enum { kRowCurrent = 0, kRowNew = 1, kRowConfirm = 2 };

    ChangePasswordViewController() = default;
    ~ChangePasswordViewController() override;

    void doneEditing();
    void onBackPressed();
    void showBusy(bool busy);
    void alertMessage(const std::string& message, const std::string& title, const std::string& cancelButtonText);
    void onEvent(const std::shared_ptr<const Event>& event) override;

    // The field of the row, once its cell is made.
    std::shared_ptr<kit::ui::TextField> field(int row) const;
    bool isBusy() const { return isBusy_; }
    bool returningToDelegate() const { return returningToDelegate_; }
    const std::shared_ptr<kit::ui::AlertView>& alertConfirm() const { return alertConfirm_; }
    const std::shared_ptr<kit::ui::Button>& buttonChangePassword() const { return buttonChangePassword_; }
    const std::shared_ptr<kit::ui::TableView>& tableChangePassword() const { return table_; }

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    bool shouldClear(kit::ui::TextField&) override { return true; }
    bool shouldReturn(kit::ui::TextField& field) override;
    void clickedButtonAtIndex(kit::ui::AlertView& alert, int buttonIndex) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<ChangePasswordViewController> self();
    std::string textOf(int row) const;

    std::vector<std::string> arrayTableTitles_;
    std::vector<std::shared_ptr<EditingTableViewCell>> cells_;
    std::shared_ptr<kit::ui::TableView> table_;
    std::shared_ptr<kit::ui::Button> buttonChangePassword_;
    std::shared_ptr<kit::ui::AlertView> alertConfirm_;
    bool isBusy_ = false;
    bool returningToDelegate_ = false;
};

}  // namespace tovik
