#pragma once

#include <memory>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "ui/account/AccountScreens.h"

namespace tovik {

// The chosen way on from the welcome screen.
enum WelcomeAccountType : int { WelcomeAccountNew = 0, WelcomeAccountExisting = 1, WelcomeAccountAtWork = 2 };

// The parts of the welcome screen's interface file.
class WelcomeViewLayout : public kit::ui::View {
public:
    std::shared_ptr<kit::ui::ImageView> imageTovik = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::Label> labelInstantTalk = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::Label> labelThankYou = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::Label> labelSetup = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::Button> buttonHaveTovikAccount = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::Button> buttonDontHaveTovikAccount = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::Button> buttonAtWork = std::make_shared<kit::ui::Button>();
    // The at-work button's underline.
    std::shared_ptr<kit::ui::View> underlineAtWork = std::make_shared<kit::ui::View>();

    static std::shared_ptr<WelcomeViewLayout> make();
};

// The first screen of a device without a usable account: it offers an existing account, a new
// one or an at-work account and reports the choice to its delegate, which opens the next screen.
// Main thread only.
class WelcomeViewController : public AccountScreen {
public:
    static constexpr const char* kNibName = "WelcomeViewController";
    static constexpr int kVisibleScreenCode = 38;
    static constexpr double kStatusBarHeight = 20;

    WelcomeViewController() { hidesBottomBarWhenPushed = true; }

    const std::shared_ptr<WelcomeViewLayout>& layout() const { return layout_; }
    int accountType() const { return accountType_; }
    const std::shared_ptr<kit::ui::View>& statusBarOverlay() const { return statusBarOverlay_; }

    void haveTovikAccountButtonPressed();
    void dontHaveTovikAccountButtonPressed();
    void onButtonAtWork();
    void closeWindow();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<WelcomeViewLayout> layout_;
    int accountType_ = WelcomeAccountExisting;
    std::shared_ptr<kit::ui::View> statusBarOverlay_;
};

}  // namespace tovik
