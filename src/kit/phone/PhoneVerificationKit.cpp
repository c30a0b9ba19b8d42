#include "kit/phone/PhoneVerificationKit.h"

#include <algorithm>
#include <cctype>

#include "kit/ui/ButtonColumn.h"

namespace tovik::kit {

void PhoneLoginViewController::loadView() {
    auto column = std::make_shared<ui::ButtonColumn>();
    view_ = column;
    column->addText("Verify your phone number", "phone_title");
    const std::string number = phoneNumber_ ? phoneNumber_->countryCode + phoneNumber_->phoneNumber : std::string();
    numberField_ = column->addField(number, "Phone number", kNumberIdentifier);
    column->addButton("Verify", kVerifyIdentifier,
                      ui::ButtonColumn::onScreen(*this, [](PhoneLoginViewController& screen) { screen.verifyTypedNumber(); }));
    column->addButton("Cancel", kCancelIdentifier,
                      ui::ButtonColumn::onScreen(*this, [](PhoneLoginViewController& screen) { screen.cancel(); }));
}

void PhoneLoginViewController::verifyTypedNumber() {
    std::string digits;
    for (const char c : numberField_ ? numberField_->text : std::string())
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    // Nothing to vouch for: the screen stays for a number.
    if (digits.empty()) return;
    complete(PhoneVerificationKit::authorizationCodeFor(digits), state_);
}

void PhoneLoginViewController::finish(const std::function<void(PhoneLoginDelegate&)>& tell) {
    if (finished_) return;
    finished_ = true;
    if (numberField_) numberField_->resignFirstResponder();
    if (presentingViewController()) dismissViewControllerAnimated(true);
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
