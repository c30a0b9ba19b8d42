#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/account/AccountsViewController.h"
#include "ui/account/LogonUserSelectionViewController.h"
#include "ui/common/SettingCells.h"

namespace tovik {

class ErrorEvent;

// The sign-in form of a consumer or enterprise account. New-account mode (init, initWithMesh)
// shows an at-work switch that adds the network row; existing-account mode (initWithAccount)
// shows the stored account with its hash as seven asterisks. Continue checks the rows, finds or
// stores the account, hashes the trimmed password and starts the hub's sign-in; the hub's events
// then drive the screen (busy, errors and hints, the reconnect countdown, the choice among
// offered user names) until the account signs in and the delegate hears YES. Main thread only.
class SignInViewController : public AccountsViewController,
                             public SwitchCellDelegate,
                             public LogonUsersViewDelegate {
public:
    static constexpr const char* kNibName = "SignInViewController";
    static constexpr const char* kHashMask = "*******";
    static constexpr int kVisibleScreenCode = 23;
    static constexpr double kContinueDelaySeconds = 0.01;

    // A new consumer account.
    SignInViewController();
    static std::shared_ptr<SignInViewController> init() { return std::make_shared<SignInViewController>(); }
    // YES: an enterprise account.
    static std::shared_ptr<SignInViewController> initWithMesh(bool mesh);
    static std::shared_ptr<SignInViewController> initWithMeshError(bool mesh,
                                                                   const std::shared_ptr<const ErrorEvent>& error);
    // The sign-in again of a stored account, after the error that refused it.
    static std::shared_ptr<SignInViewController> initWithAccount(const std::shared_ptr<AccountEntry>& account,
                                                                 const std::shared_ptr<const ErrorEvent>& error);

    bool isMesh() const;
    bool hideNetworkSwitch() const { return hideNetworkSwitch_; }
    const std::shared_ptr<const ErrorEvent>& error() const { return errorEvent_; }
    bool createdTempAccount() const { return createdTempAccount_; }

    void continuePressed() override;
    void onBackPressed() override;
    void closeWindow();
    void closeWindowSuccess();
    void cancelReconnect();
    void onButtonSupport();
    void onButtonForgortPassword();
    void chooseFromUserList(const std::vector<std::string>& users);
    void reconnectCountdown(int secondsRemaining);
    void removeTempAccount();

    bool isValidUsername(const std::string& value, bool validateOnly) override;
    bool validInputComplete() override;

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t section) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView&,
                                                                  kit::ui::IndexPath indexPath) override;

    void signInTableViewCellTextChanged(SignInTableViewCell& cell, const std::string& text) override;
    void signInTableViewCellDidBeginEditing(SignInTableViewCell& cell) override;
    bool signInTableViewCellTextFieldShouldReturn(SignInTableViewCell& cell) override;
    void switchTableViewCellValueChanged(bool on) override;
    void logonUserViewController(LogonUserSelectionViewController& screen, const std::string& user) override;
    void onEvent(const std::shared_ptr<const Event>& event) override;

protected:
    void loadView() override { loadNamedView(kNibName); }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void localize();
    void updateTitle();
    void setRows();
    void configureMesh();
    void setStartupError();
    void onErrorEvent(const ErrorEvent& event);
    void alertMessageOnScreenError(const std::string& text);
    void focusRow(int type);
    // The network refused the row's text (the row of the refusal's code, if any): its
    // mark stays off, whatever the local check says, until the credentials change.
    void refuseRowOf(int errorCode);
    bool looksValid(const AccountRowEntry& row);
    std::shared_ptr<kit::ui::TableViewCell> getSwitch(kit::ui::TableView& table, const AccountRowEntry& row);

    bool hideNetworkSwitch_ = false;
    std::shared_ptr<const ErrorEvent> errorEvent_;
    bool createdTempAccount_ = false;
    bool firstTime_ = true;
    bool multipleAccountsActive_ = false;
    bool returningToDelegate_ = false;
    bool reconnectCancelled_ = false;
    std::optional<int> refusedRow_;
    std::shared_ptr<AccountEntry> currentActiveAccount_;
};

}  // namespace tovik
