#include "ui/account/AddAccountViewController.h"

#include "app/AnalyticsTrackerImpl.h"
#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NibRegistry.h"
#include "ui/account/AccountsGridView.h"
#include "ui/account/CreateAccountViewController.h"
#include "ui/account/SignInViewController.h"

namespace tovik {

namespace {
constexpr double kButtonWidth = 260;
constexpr double kButtonHeight = 44;
}  // namespace

std::shared_ptr<AddAccountViewLayout> AddAccountViewLayout::make() {
    const kit::Rect screen = kit::Screen::bounds();
    auto root = std::make_shared<AddAccountViewLayout>();
    root->setFrame({0, 0, screen.width(), screen.height()});
    root->buttonNewAccount->setFrame({0, 100, kButtonWidth, kButtonHeight});
    root->buttonExistingAccount->setFrame({0, 156, kButtonWidth, kButtonHeight});
    root->labelWorkInformation->setFrame({20, 230, screen.width() - 40, 40});
    root->buttonAtWork->setFrame({0, 276, kButtonWidth, kButtonHeight});
    root->labelLearnMore->setFrame({20, 340, screen.width() - 40, 40});
    root->buttonLearnMore->setFrame({0, 384, kButtonWidth, 30});
    root->labelWorkInformation->text = SystemHelper::localize("add_account_work_information");
    root->labelLearnMore->text = SystemHelper::localize("add_account_learn_more");
    for (auto* label : {root->labelWorkInformation.get(), root->labelLearnMore.get()}) {
        label->numberOfLines = 0;
        label->textAlignment = kit::ui::TextAlignment::Center;
        label->font = kit::Font::systemFont(14);
    }
    root->buttonNewAccount->accessibilityIdentifier = "button_new_account";
    root->buttonExistingAccount->accessibilityIdentifier = "button_existing_account";
    root->buttonAtWork->accessibilityIdentifier = "button_at_work";
    for (const std::shared_ptr<kit::ui::View>& part : std::initializer_list<std::shared_ptr<kit::ui::View>>{
             root->buttonNewAccount, root->buttonExistingAccount, root->labelWorkInformation, root->buttonAtWork,
             root->labelLearnMore, root->buttonLearnMore}) {
        root->addSubview(part);
    }
    return root;
}

void AddAccountViewController::loadView() {
    if (!kit::ui::NibRegistry::hasNib(kNibName)) {
        kit::ui::NibRegistry::registerNib(kNibName, [] { return AddAccountViewLayout::make(); });
    }
    layout_ = kit::ui::NibRegistry::load<AddAccountViewLayout>(kNibName);
    if (!layout_) layout_ = AddAccountViewLayout::make();
    view_ = layout_;
}

void AddAccountViewController::viewDidLoad() {
    localize();
    if (auto stack = navigationController()) stack->setNavigationBarHidden(false, false);
    auto& l = *layout_;
    for (auto* part : std::initializer_list<kit::ui::View*>{l.buttonAtWork.get(), l.labelLearnMore.get(),
                                                            l.labelWorkInformation.get(), l.buttonLearnMore.get()}) {
        part->hidden = false;
    }
    SystemHelper::adjustWidth(view_.get());
    for (auto* button : {l.buttonAtWork.get(), l.buttonExistingAccount.get(), l.buttonLearnMore.get(),
                         l.buttonNewAccount.get()}) {
        SystemHelper::centerView(button);
    }
    navigationItem()->hidesBackButton = true;
    std::weak_ptr<AddAccountViewController> weak = std::dynamic_pointer_cast<AddAccountViewController>(shared_from_this());
    auto done = UINavigationBarTovik::createNavButton(SystemHelper::localize("button_done"),
                                                      kit::ui::BarButtonItem::Style::Done, [weak] {
                                                          if (auto screen = weak.lock()) screen->onBackPressed();
                                                      });
    done->accessibilityIdentifier = "button_done";
    navigationItem()->setLeftBarButtonItems({done});
    l.buttonNewAccount->addTarget([weak] {
        if (auto screen = weak.lock()) screen->showSignUpScreen(true);
    }, kit::ui::ControlEvent::TouchUpInside);
    l.buttonExistingAccount->addTarget([weak] {
        if (auto screen = weak.lock()) screen->showAddExisting(true, false);
    }, kit::ui::ControlEvent::TouchUpInside);
    l.buttonAtWork->addTarget([weak] {
        if (auto screen = weak.lock()) screen->showAddExisting(true, true);
    }, kit::ui::ControlEvent::TouchUpInside);
    updateThemeDetails();
}

void AddAccountViewController::localize() {
    title = SystemHelper::localize("add_account_title");
    navigationItem()->title = title;
    auto& l = *layout_;
    ThemeSettings::buttonThemeNormal(*l.buttonNewAccount);
    ThemeSettings::buttonThemeNormal(*l.buttonExistingAccount);
    ThemeSettings::buttonThemeDark(*l.buttonAtWork);
    for (const auto state : {kit::ui::ControlState::Normal, kit::ui::ControlState::Highlighted}) {
        l.buttonNewAccount->setTitle(SystemHelper::localize("button_new_account"), state);
        l.buttonExistingAccount->setTitle(SystemHelper::localize("button_existing_account"), state);
    }
    l.buttonAtWork->setTitle(SystemHelper::localize("button_at_work"), kit::ui::ControlState::Normal);
}

void AddAccountViewController::updateThemeDetails() {
    view_->backgroundColor = ThemeSettings::getBackgroundColor();
    layout_->labelWorkInformation->textColor = ThemeSettings::getTextColor();
    layout_->labelLearnMore->textColor = ThemeSettings::getTextColor();
}

void AddAccountViewController::viewWillAppear(bool) { updateThemeDetails(); }

void AddAccountViewController::viewDidAppear(bool) {
    Tovik::setVisibleScreen(kVisibleScreenCode);
    AnalyticsTrackerImpl::get().trackPageView("/MyInfo/Accounts/AddAccount");
}

void AddAccountViewController::showSignUpScreen(bool animated) {
    auto form = std::make_shared<CreateAccountViewController>();
    form->delegate = std::dynamic_pointer_cast<AccountScreensDelegate>(shared_from_this());
    if (auto stack = navigationController()) stack->pushViewController(form, animated);
}

void AddAccountViewController::showAddExisting(bool animated, bool isMesh) {
    auto form = SignInViewController::initWithMesh(isMesh);
    form->delegate = std::dynamic_pointer_cast<AccountScreensDelegate>(shared_from_this());
    if (auto stack = navigationController()) stack->pushViewController(form, animated);
}

void AddAccountViewController::createAccountViewController(CreateAccountViewController&, bool,
                                                           const std::shared_ptr<AccountEntry>& account) {
    reportAfterPop(account, kActionCreated);
}

void AddAccountViewController::signInViewController(SignInViewController&, bool,
                                                    const std::shared_ptr<AccountEntry>& account) {
    reportAfterPop(account, kActionSignedIn);
}

void AddAccountViewController::reportAfterPop(const std::shared_ptr<AccountEntry>& account, int action) {
    if (auto stack = navigationController()) stack->popViewControllerAnimated(false);
    std::weak_ptr<AddAccountViewController> weak = std::dynamic_pointer_cast<AddAccountViewController>(shared_from_this());
    kit::DispatchQueue::main()->after(kReportDelaySeconds, [weak, account, action] {
        auto screen = weak.lock();
        if (!screen) return;
        if (action == kActionCreated) {
            screen->accountCreated(account);
        } else {
            screen->closeWindow(account);
        }
    });
}

void AddAccountViewController::accountCreated(const std::shared_ptr<AccountEntry>& account) {
    report(account, kActionCreated);
}

void AddAccountViewController::closeWindow(const std::shared_ptr<AccountEntry>& account) {
    report(account, kActionSignedIn);
}

void AddAccountViewController::report(const std::shared_ptr<AccountEntry>& account, int action) {
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    if (auto opener = delegate.lock()) opener->addAccountViewController(*this, account, action);
}

void AddAccountViewController::onBackPressed() {
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    const auto opener = delegate.lock();
    // The grid dismisses the stack it presented; any other opener gets the screen popped.
    if (std::dynamic_pointer_cast<AccountsGridView>(opener)) {
        opener->addAccountViewController(*this, nullptr, kActionSignedIn);
    } else if (auto stack = navigationController()) {
        stack->popViewControllerAnimated(true);
    }
}

}  // namespace tovik
