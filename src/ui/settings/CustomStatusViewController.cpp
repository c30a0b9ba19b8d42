/*
 * Lets the user edit a status text and hands it to the hub when the screen closes. loadView places
 * the controls at fixed frames; viewDidLoad then themes them, fills the field from the hub and
 * wires the buttons. The left bar button and the return key both end in closeWindow, the one place
 * where the text is stored and the delegate is told. The clear button changes just the field, so
 * the hub learns of it when the screen closes.
 */
#include "ui/settings/CustomStatusViewController.h"

#include <algorithm>

#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "ui/common/ScreenCreations.h"
#include "ui/profile/ChangePasswordViewController.h"

namespace tovik {

CustomStatusViewController::CustomStatusViewController() { ScreenCreations::add("CustomStatusViewController init"); }

CustomStatusViewController::~CustomStatusViewController() {
    // The field exists only once loadView has run, hence the check. A field still held elsewhere
    // must not go on pointing at a screen that is gone.
    if (textCustomStatus) textCustomStatus->delegate.reset();
}

void CustomStatusViewController::loadView() {
    view_ = std::make_shared<kit::ui::View>();
    view_->setFrame(kit::Screen::bounds());
    const double width = view_->bounds().width();
    labelCustomStatus = std::make_shared<kit::ui::Label>();
    labelCustomStatus->setFrame({20, 20, width - 40, 21});
    textCustomStatus = std::make_shared<kit::ui::TextField>();
    textCustomStatus->setFrame({20, 50, width - 40, 31});
    buttonClear = std::make_shared<kit::ui::Button>();
    buttonClear->setFrame({0, 100, 200, 37});
    buttonPassword = std::make_shared<kit::ui::Button>();
    buttonPassword->setFrame({0, 153, 200, 37});
    for (const auto& part : std::vector<std::shared_ptr<kit::ui::View>>{labelCustomStatus, textCustomStatus,
                                                                       buttonClear, buttonPassword})
        view_->addSubview(part);
}

void CustomStatusViewController::viewDidLoad() {
    title = SystemHelper::localize("menu_change_message");
    navigationItem()->title = title;
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
    SystemHelper::adjustWidth(view_.get());
    SystemHelper::adjustLabel(labelCustomStatus.get());
    SystemHelper::adjustLabel(textCustomStatus.get());
    SystemHelper::centerView(buttonClear.get());
    SystemHelper::centerView(buttonPassword.get());
    view_->backgroundColor = ThemeSettings::getBackgroundColor();
    // The screen owns the buttons and the buttons keep these handlers, so a strong pointer here
    // would form a cycle and the destructor would never run.
    const std::weak_ptr<CustomStatusViewController> weak =
        std::dynamic_pointer_cast<CustomStatusViewController>(shared_from_this());
    // Turns a member function into a handler: call(&CustomStatusViewController::onButtonClear)
    // gives a closure that locks the screen and runs onButtonClear on it, or does nothing once the
    // screen is gone.
    const auto call = [weak](void (CustomStatusViewController::*action)()) {
        return [weak, action] {
            if (auto screen = weak.lock()) ((*screen).*action)();
        };
    };
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createNavButton(
        SystemHelper::localize("button_done"), kit::ui::BarButtonItem::Style::Done,
        call(&CustomStatusViewController::closeWindow))});
    labelCustomStatus->text = SystemHelper::localize("menu_change_message");
    labelCustomStatus->textColor = ThemeSettings::getTextColor();
    // Sunk into the page with a dark frame: the field's own pale background alone hardly
    // differs from the page's.
    textCustomStatus->borderStyle = kit::ui::TextField::BorderStyle::Bezel;
    textCustomStatus->backgroundColor = ThemeSettings::getTextFieldBackgroundColor();
    textCustomStatus->textColor = ThemeSettings::getTextFieldTextColor();
    // Filled here and not in viewDidAppear, which runs again on the way back from the password
    // screen and would overwrite a half-edited text.
    textCustomStatus->text = Tovik::getClient()->getCustomStatusText();
    textCustomStatus->delegate = std::dynamic_pointer_cast<kit::ui::TextFieldDelegate>(shared_from_this());
    ThemeSettings::buttonThemeNormal(*buttonClear);
    buttonClear->setTitle(SystemHelper::localize("button_clear"), kit::ui::ControlState::Normal);
    ThemeSettings::buttonThemeNormal(*buttonPassword);
    buttonPassword->setTitle(SystemHelper::localize("change_password_title"), kit::ui::ControlState::Normal);
    buttonClear->addTarget(call(&CustomStatusViewController::onButtonClear), kit::ui::ControlEvent::TouchUpInside);
    buttonPassword->addTarget(call(&CustomStatusViewController::onButtonChangePassword),
                              kit::ui::ControlEvent::TouchUpInside);
}

void CustomStatusViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    Tovik::setVisibleScreen(kVisibleScreenCode);
}

void CustomStatusViewController::onButtonClear() { textCustomStatus->text.clear(); }

void CustomStatusViewController::onButtonChangePassword() {
    if (auto navigation = navigationController())
        navigation->pushViewController(std::make_shared<ChangePasswordViewController>(), true);
}

bool CustomStatusViewController::shouldReturn(kit::ui::TextField& field) {
    // The keyboard goes first, while the screen is still up: closeWindow tells the delegate, which
    // may dismiss the screen.
    field.resignFirstResponder();
    closeWindow();
    return true;
}

void CustomStatusViewController::closeWindow() {
    // Works on a copy, so the field keeps what was typed. "At\nlunch" goes out as "At lunch"; a
    // text of blanks alone is not empty and is still set as a status.
    std::string text = textCustomStatus->text;
    std::replace(text.begin(), text.end(), '\n', ' ');
    const auto& hub = Tovik::getClient();
    // The hub ignores an empty text, so a cleared field clears the status here.
    if (text.empty())
        hub->clearCustomStatusText();
    else
        hub->setCustomStatusText(text);
    // Comes last, when the hub already has the text, because the opener may let go of this screen
    // during the call. With no living opener the text is still stored, but nothing here closes the
    // screen.
    if (const auto opener = delegate_.lock()) opener->customStatusViewController(*this);
}

}  // namespace tovik
