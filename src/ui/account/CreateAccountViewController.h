#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "ui/account/AccountsViewController.h"

namespace tovik {

// The sign-up form: user name, password, e-mail and an optional phone. The server checks the
// name when its field ends editing; Continue sends the sign-up through the hub, and the created
// account is stored (its trimmed password hashed) and handed to the delegate. Main thread only.
class CreateAccountViewController : public AccountsViewController {
public:
    static constexpr const char* kNibName = "CreateAccountViewController";
    static constexpr int kVisibleScreenCode = 81;

    CreateAccountViewController() = default;

    // The name the server last reported free, or nothing.
    std::optional<std::string> usernameAvailable() const;
    bool usernameValidatedByServer() const;

    void continuePressed() override;
    bool validInputComplete() override;
    void onButtonSupport();
    void accountCreated();

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override {
        return static_cast<int64_t>(arrayRows.size());
    }
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView&,
                                                                  kit::ui::IndexPath indexPath) override;
    void signInTableViewCellTextChanged(SignInTableViewCell& cell, const std::string& text) override;
    void signInTableViewCellDidBeginEditing(SignInTableViewCell& cell) override;
    void signInTableViewCellDidEndEditing(SignInTableViewCell& cell) override;
    bool signInTableViewCellTextFieldShouldReturn(SignInTableViewCell& cell) override;
    bool shouldChangeCharactersInRange(SignInTableViewCell& cell, const std::string& newText) override;
    void onEvent(const std::shared_ptr<const Event>& event) override;

protected:
    void loadView() override { loadNamedView(kNibName); }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool) override { listen(false); }

private:
    void localize();
    void setRows();
    void setUsernameAvailable(std::optional<std::string> name);
    void showRowError(int type, const std::string& text);
    void showAlert(const std::string& text);
    void createAccount();

    mutable std::mutex usernameLock_;
    std::optional<std::string> usernameAvailable_;
};

}  // namespace tovik
