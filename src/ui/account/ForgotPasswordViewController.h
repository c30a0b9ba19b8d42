#pragma once

#include <memory>
#include <string>

#include "ui/account/AccountsViewController.h"

namespace tovik {

// Asks for an account's e-mail address and has the service mail a password-recovery message to
// it. On success the screen goes back at once, leaving its confirmation on the sign-in screen;
// refusals show under the row. Main thread only.
class ForgotPasswordViewController : public AccountsViewController {
public:
    static constexpr const char* kNibName = "ForgotPasswordViewController";

    static std::shared_ptr<ForgotPasswordViewController> newViewController();

    void continuePressed() override;
    bool validInputComplete() override;
    // An alert whose dismissal goes back.
    void alertMessageTitle(const std::string& message, const std::string& title);

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override { return 1; }
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView&,
                                                                  kit::ui::IndexPath indexPath) override;
    void signInTableViewCellTextChanged(SignInTableViewCell& cell, const std::string& text) override;
    void signInTableViewCellDidBeginEditing(SignInTableViewCell& cell) override;
    bool signInTableViewCellTextFieldShouldReturn(SignInTableViewCell& cell) override;
    void onEvent(const std::shared_ptr<const Event>& event) override;

protected:
    void loadView() override { loadNamedView(kNibName); }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool) override { listen(false); }
};

}  // namespace tovik
