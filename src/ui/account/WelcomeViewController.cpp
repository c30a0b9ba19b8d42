/*
 * Lays out the welcome screen in code and passes the account type of the pressed button to the
 * delegate. loadView takes a WelcomeViewLayout from the nib registry, or builds one directly, and
 * viewDidLoad then gives that same object its texts, colours, final positions and button actions.
 * The frames set by make() are a starting point: the logo and the buttons stand at x 0 until
 * viewDidLoad centres them. The button handlers store their type in accountType_ and end in
 * closeWindow, which leaves opening the next screen to the delegate.
 */
#include "ui/account/WelcomeViewController.h"

#include "app/AnalyticsTrackerImpl.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NibRegistry.h"

namespace tovik {

namespace {
constexpr double kButtonWidth = 260;
constexpr double kButtonHeight = 44;
constexpr double kLogoSide = 120;
const kit::Color kAtWorkColour = kit::Color::rgb255(83, 81, 135);

// Shifts the view from where it stands and keeps its size: x and y are distances, not a new
// position.
void moveView(kit::ui::View& view, double x, double y) {
    const kit::Rect f = view.frame();
    view.setFrame({f.x() + x, f.y() + y, f.width(), f.height()});
}
}  // namespace

// The three buttons are placed up from the bottom edge and the other parts down from the top, so a
// taller screen only widens the gap between the two groups. At a height of 568 the buttons start
// at y 388, 442 and 498.
std::shared_ptr<WelcomeViewLayout> WelcomeViewLayout::make() {
    const kit::Rect screen = kit::Screen::bounds();
    auto root = std::make_shared<WelcomeViewLayout>();
    root->setFrame({0, 0, screen.width(), screen.height()});
    const double bottom = screen.height();
    root->imageTovik->setFrame({0, 40, kLogoSide, kLogoSide});
    root->labelInstantTalk->setFrame({0, 40 + kLogoSide + 4, kLogoSide, 18});
    root->labelThankYou->setFrame({20, 190, screen.width() - 40, 44});
    root->labelSetup->setFrame({20, 240, screen.width() - 40, 44});
    root->buttonHaveTovikAccount->setFrame({0, bottom - 180, kButtonWidth, kButtonHeight});
    root->buttonDontHaveTovikAccount->setFrame({0, bottom - 126, kButtonWidth, kButtonHeight});
    root->buttonAtWork->setFrame({0, bottom - 70, kButtonWidth, 30});
    root->labelInstantTalk->font = kit::Font::systemFont(12);
    root->labelThankYou->font = kit::Font::boldSystemFont(17);
    for (auto* label : {root->labelThankYou.get(), root->labelSetup.get()}) {
        label->numberOfLines = 0;
        label->textAlignment = kit::ui::TextAlignment::Center;
    }
    root->buttonHaveTovikAccount->accessibilityIdentifier = "button_existing_account";
    root->buttonDontHaveTovikAccount->accessibilityIdentifier = "button_new_account";
    root->buttonAtWork->accessibilityIdentifier = "button_at_work";
    for (const std::shared_ptr<kit::ui::View>& part : std::initializer_list<std::shared_ptr<kit::ui::View>>{
             root->imageTovik, root->labelInstantTalk, root->labelThankYou, root->labelSetup,
             root->buttonHaveTovikAccount, root->buttonDontHaveTovikAccount, root->buttonAtWork}) {
        root->addSubview(part);
    }
    // As a subview of the button, the underline has its frame in the button's own coordinates and
    // moves along when the button is centred.
    root->buttonAtWork->addSubview(root->underlineAtWork);
    return root;
}

void WelcomeViewController::loadView() {
    // The first screen to load registers the builder, and later ones find it under the name. The
    // builder makes a new layout on each call, so two screens do not share views through it.
    if (!kit::ui::NibRegistry::hasNib(kNibName)) {
        kit::ui::NibRegistry::registerNib(kNibName, [] { return WelcomeViewLayout::make(); });
    }
    layout_ = kit::ui::NibRegistry::load<WelcomeViewLayout>(kNibName);
    // layout_ must not stay null, because viewDidLoad dereferences it without a check.
    if (!layout_) layout_ = WelcomeViewLayout::make();
    view_ = layout_;
}

void WelcomeViewController::viewDidLoad() {
    auto& l = *layout_;
    title = SystemHelper::localize("title_welcome");
    l.labelThankYou->text = SystemHelper::localize("label_welcome_thankyou");
    l.labelSetup->text = SystemHelper::localize("label_welcome_setup");
    // Widths are adjusted before the parts are centred, since a centred x depends on the width.
    SystemHelper::adjustWidth(view_.get());
    for (auto* part : std::initializer_list<kit::ui::View*>{l.buttonAtWork.get(), l.buttonDontHaveTovikAccount.get(),
                                                            l.buttonHaveTovikAccount.get(), l.imageTovik.get(),
                                                            l.labelInstantTalk.get()}) {
        SystemHelper::centerView(part);
    }
    const kit::Rect logo = l.imageTovik->frame();
    const kit::Rect tag = l.labelInstantTalk->frame();
    // The tagline starts a quarter of the logo's width in from the logo's left edge, 30 points for
    // a width of 120. Its y and size stay as they were.
    l.labelInstantTalk->setFrame({logo.x() + logo.width() / 4, tag.y(), tag.width(), tag.height()});
    SystemHelper::adjustLabel(l.labelSetup.get());
    SystemHelper::adjustLabel(l.labelThankYou.get());
    for (auto* button : {l.buttonHaveTovikAccount.get(), l.buttonDontHaveTovikAccount.get()}) {
        ThemeSettings::buttonThemeNormal(*button);
    }
    l.buttonHaveTovikAccount->setTitle(SystemHelper::localize("existing_account"),
                                       kit::ui::ControlState::Normal);
    l.buttonDontHaveTovikAccount->setTitle(SystemHelper::localize("new_account"),
                                           kit::ui::ControlState::Normal);
    for (auto* label : {l.labelSetup.get(), l.labelThankYou.get(), l.labelInstantTalk.get()}) {
        label->textColor = ThemeSettings::getTextColor();
    }
    auto* config = TovikConfig::get();
    // Without a configuration the button stays visible; it is hidden only when a configuration
    // exists and disallows account management.
    l.buttonDontHaveTovikAccount->hidden = config && !config->allowAccountManagement();
    view_->backgroundColor = ThemeSettings::getBackgroundColor();
    l.imageTovik->image = ThemeSettings::imageNamed("logo_about.png");
    l.buttonAtWork->setTitle(SystemHelper::localize("button_at_work"), kit::ui::ControlState::Normal);
    // Both states get the underline's colour, so title and line still match while the button is
    // pressed.
    for (const auto state : {kit::ui::ControlState::Normal, kit::ui::ControlState::Highlighted}) {
        l.buttonAtWork->titleColors[state] = kAtWorkColour;
    }
    const kit::Rect atWork = l.buttonAtWork->frame();
    l.underlineAtWork->backgroundColor = kAtWorkColour;
    // The line takes the middle half of the button, 4 points up from its bottom edge: a button of
    // 260 by 30 gives x 65, y 26 and width 130.
    l.underlineAtWork->setFrame({atWork.width() / 4, atWork.height() - 4, atWork.width() / 2, 1});
    // The block from the logo's top to the setup text's bottom centres 12 points above half the
    // existing-account button's y.
    const double blockTop = l.imageTovik->frame().y();
    // Read after adjustLabel has run on the setup label, so the block is measured with the label's
    // final frame.
    const double blockBottom = l.labelSetup->frame().y() + l.labelSetup->frame().height();
    // With the frames of make() unchanged on a screen 568 high, the target is 388 / 2 - 12 = 182
    // and the block's centre (40 + 284) / 2 = 162, so all four parts move down by 20.
    const double shift = (l.buttonHaveTovikAccount->frame().y() / 2 - 12) - (blockTop + blockBottom) / 2;
    for (auto* part : std::initializer_list<kit::ui::View*>{l.imageTovik.get(), l.labelInstantTalk.get(),
                                                            l.labelThankYou.get(), l.labelSetup.get()}) {
        moveView(*part, 0, shift);
    }
    // The buttons keep these actions and the screen keeps the buttons, so a strong pointer here
    // would form a cycle and the screen would never be freed. shared_from_this also requires that
    // a shared_ptr already owns the screen.
    std::weak_ptr<WelcomeViewController> weak = std::dynamic_pointer_cast<WelcomeViewController>(shared_from_this());
    const auto on = [weak](void (WelcomeViewController::*action)()) {
        return [weak, action] {
            if (auto screen = weak.lock()) ((*screen).*action)();
        };
    };
    l.buttonHaveTovikAccount->addTarget(on(&WelcomeViewController::haveTovikAccountButtonPressed),
                                        kit::ui::ControlEvent::TouchUpInside);
    l.buttonDontHaveTovikAccount->addTarget(on(&WelcomeViewController::dontHaveTovikAccountButtonPressed),
                                            kit::ui::ControlEvent::TouchUpInside);
    l.buttonAtWork->addTarget(on(&WelcomeViewController::onButtonAtWork), kit::ui::ControlEvent::TouchUpInside);
    if (auto stack = navigationController()) stack->setNavigationBarHidden(true, false);
}

void WelcomeViewController::viewWillAppear(bool) {
    // Repeated at each appearance, because another screen on the same navigation stack may have
    // shown the bar since viewDidLoad.
    if (auto stack = navigationController()) stack->setNavigationBarHidden(true, false);
    // A new strip is made for each appearance, and viewWillDisappear takes it away again.
    statusBarOverlay_ = std::make_shared<kit::ui::View>();
    statusBarOverlay_->setFrame({0, 0, kit::Screen::bounds().width(), kStatusBarHeight});
    statusBarOverlay_->backgroundColor = kit::Color::blackColor();
    view_->addSubview(statusBarOverlay_);
}

void WelcomeViewController::viewDidAppear(bool) {
    AnalyticsTrackerImpl::get().trackPageView("/WelcomeView");
    Tovik::setVisibleScreen(kVisibleScreenCode);
}

void WelcomeViewController::viewWillDisappear(bool) {
    if (statusBarOverlay_) statusBarOverlay_->removeFromSuperview();
    statusBarOverlay_.reset();
}

void WelcomeViewController::haveTovikAccountButtonPressed() {
    accountType_ = WelcomeAccountExisting;
    closeWindow();
}

void WelcomeViewController::dontHaveTovikAccountButtonPressed() {
    accountType_ = WelcomeAccountNew;
    closeWindow();
}

void WelcomeViewController::onButtonAtWork() {
    accountType_ = WelcomeAccountAtWork;
    closeWindow();
}

// Does nothing once the delegate is gone. Called before a button was pressed, it reports
// WelcomeAccountExisting, the initial value of accountType_.
void WelcomeViewController::closeWindow() {
    if (auto opener = delegate.lock()) opener->welcomeViewController(*this, accountType_);
}

}  // namespace tovik
