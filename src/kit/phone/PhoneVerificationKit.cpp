/*
 * Builds the phone screen and funnels its outcomes to the delegate. Verify reduces the field to
 * its digits, turns them into a code and calls complete(); Cancel calls cancel(). These and fail()
 * all end in finish(), which lets the first outcome through and ignores later ones. The delegate
 * is held weakly, so the screen can still close when the delegate has gone, with nobody told.
 */
#include "kit/phone/PhoneVerificationKit.h"

#include <algorithm>
#include <cctype>

#include "kit/graphics/Screen.h"
#include "kit/ui/ButtonColumn.h"
#include "kit/ui/Label.h"
#include "kit/ui/Window.h"

namespace tovik::kit {

void PhoneLoginViewController::loadView() {
    // The page lies under the status bar, whose strip keeps showing what it showed
    // over the screen the page came on; its title stands on a bar of the colour the
    // kit was given, in black, which reads on it (white would not on the light ones).
    const Rect screen = Screen::bounds();
    const double top = ui::Window::kStatusBarHeight;
    const double barHeight = ui::ButtonColumn::kRowHeight;
    view_ = std::make_shared<ui::View>();
    view_->setFrame(screen);
    view_->backgroundColor = Color::clearColor();
    auto title = std::make_shared<ui::Label>();
    title->setFrame({0, top, screen.width(), barHeight});
    title->autoresizingMask = ui::AutoresizingFlexibleWidth;
    title->text = "Verify your phone number";
    title->accessibilityIdentifier = "phone_title";
    title->backgroundColor = primaryColor;
    title->textColor = Color::white(0);
    title->font = Font::boldSystemFont(17);
    title->textAlignment = ui::TextAlignment::Center;
    view_->addSubview(title);
    auto column = std::make_shared<ui::ButtonColumn>();
    // The column takes what is left under the status bar and the title: the sum that pushes its
    // top down also comes off its height, so it ends at the screen's bottom edge.
    column->setFrame({0, top + barHeight, screen.width(), screen.height() - top - barHeight});
    column->autoresizingMask = ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight;
    view_->addSubview(column);
    // The two parts are joined with no separator: "+1" and "5550100" prefill "+15550100".
    const std::string number = phoneNumber_ ? phoneNumber_->countryCode + phoneNumber_->phoneNumber : std::string();
    numberField_ = column->addField(number, "Phone number", kNumberIdentifier);
    column->addButton("Verify", kVerifyIdentifier,
                      ui::ButtonColumn::onScreen(*this, [](PhoneLoginViewController& screen) { screen.verifyTypedNumber(); }));
    column->addButton("Cancel", kCancelIdentifier,
                      ui::ButtonColumn::onScreen(*this, [](PhoneLoginViewController& screen) { screen.cancel(); }));
}

void PhoneLoginViewController::verifyTypedNumber() {
    std::string digits;
    // Keeps the digits in order: "+1 555-0100" gives "15550100", hence the code "phone:15550100".
    // The cast matters because isdigit is undefined for negative values, which bytes outside ASCII
    // can be where char is signed.
    for (const char c : numberField_ ? numberField_->text : std::string())
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    // Nothing to vouch for: the screen stays for a number.
    if (digits.empty()) return;
    complete(PhoneVerificationKit::authorizationCodeFor(digits), state_);
}

void PhoneLoginViewController::finish(const std::function<void(PhoneLoginDelegate&)>& tell) {
    if (finished_) return;
    // Set before the dismissal and the callback, so an outcome reported from inside either of them
    // returns at the check above.
    finished_ = true;
    if (numberField_) numberField_->resignFirstResponder();
    if (presentingViewController()) dismissViewControllerAnimated(true);
    // The locked pointer keeps the delegate alive until the call returns.
    if (auto listener = delegate.lock()) tell(*listener);
}

void PhoneLoginViewController::complete(const std::string& code, const std::string& state) {
    finish([&](PhoneLoginDelegate& listener) { listener.didCompleteLoginWithAuthorizationCode(*this, code, state); });
}

void PhoneLoginViewController::fail(const std::string& error) {
    finish([&](PhoneLoginDelegate& listener) { listener.didFailWithError(*this, error); });
}

void PhoneLoginViewController::cancel() {
    finish([this](PhoneLoginDelegate& listener) { listener.didCancel(*this); });
}

std::shared_ptr<PhoneLoginViewController> PhoneVerificationKit::viewControllerForPhoneLogin(
    std::optional<PhoneNumber> phoneNumber, std::string state) const {
    return std::make_shared<PhoneLoginViewController>(std::move(phoneNumber), std::move(state));
}

}  // namespace tovik::kit
