#include "kit/phone/PhoneVerificationKit.h"

namespace tovik::kit {

void PhoneLoginViewController::complete(const std::string& code, const std::string& state) {
    if (auto listener = delegate.lock()) listener->didCompleteLoginWithAuthorizationCode(*this, code, state);
}

void PhoneLoginViewController::fail(const std::string& error) {
    if (auto listener = delegate.lock()) listener->didFailWithError(*this, error);
}

void PhoneLoginViewController::cancel() {
    if (auto listener = delegate.lock()) listener->didCancel(*this);
}

std::shared_ptr<PhoneLoginViewController> PhoneVerificationKit::viewControllerForPhoneLogin(
    std::optional<PhoneNumber> phoneNumber, std::string state) const {
    return std::make_shared<PhoneLoginViewController>(std::move(phoneNumber), std::move(state));
}

}  // namespace tovik::kit
