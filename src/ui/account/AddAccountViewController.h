#pragma once

#include <memory>

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "ui/account/AccountScreens.h"

namespace tovik {

class AddAccountViewController;

// Told the account the add-account screen ends with: action 1 signed in (nothing: the user pressed
// Done), 4 created.
class AddAccountViewDelegate {
public:
    virtual ~AddAccountViewDelegate() = default;
    virtual void addAccountViewController(AddAccountViewController& screen, const std::shared_ptr<AccountEntry>& account,
                                          int action) = 0;
};

// The parts of the add-account screen's interface file.
class AddAccountViewLayout : public kit::ui::View {
public:
    std::shared_ptr<kit::ui::Button> buttonNewAccount = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::Button> buttonExistingAccount = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::Button> buttonAtWork = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::Button> buttonLearnMore = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::Label> labelLearnMore = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::Label> labelWorkInformation = std::make_shared<kit::ui::Label>();

    static std::shared_ptr<AddAccountViewLayout> make();
};

// Adds one more account: it pushes the sign-up or the sign-in form on its own stack and hands the
// first result (or Done) to its delegate once. Main thread only.
class AddAccountViewController : public kit::ui::ViewController, public AccountScreensDelegate {
public:
    static constexpr const char* kNibName = "AddAccountViewController";
    static constexpr int kVisibleScreenCode = 3;
    // Lets the pop of the form settle before the delegate dismisses the whole stack.
    static constexpr double kReportDelaySeconds = 0.3;
    static constexpr int kActionSignedIn = 1;
    static constexpr int kActionCreated = 4;

    AddAccountViewController() { hidesBottomBarWhenPushed = true; }

    std::weak_ptr<AddAccountViewDelegate> delegate;
    const std::shared_ptr<AddAccountViewLayout>& layout() const { return layout_; }
    bool returningToDelegate() const { return returningToDelegate_; }

    void showSignUpScreen(bool animated);
    void showAddExisting(bool animated, bool isMesh);
    void closeWindow(const std::shared_ptr<AccountEntry>& account);
    void accountCreated(const std::shared_ptr<AccountEntry>& account);
    void onBackPressed();
    void updateThemeDetails();

    void signInViewController(SignInViewController& screen, bool result,
                              const std::shared_ptr<AccountEntry>& account) override;
    void createAccountViewController(CreateAccountViewController& screen, bool result,
                                     const std::shared_ptr<AccountEntry>& account) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    void localize();
    void report(const std::shared_ptr<AccountEntry>& account, int action);
    void reportAfterPop(const std::shared_ptr<AccountEntry>& account, int action);

    std::shared_ptr<AddAccountViewLayout> layout_;
    bool returningToDelegate_ = false;
};

}  // namespace tovik
