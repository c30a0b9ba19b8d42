#pragma once

#include "kit/graphics/Color.h"
#include "kit/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace tovik::kit {

class PhoneLoginViewController;

// A phone number as the verification kit takes it.
struct PhoneNumber {
    std::string countryCode;
    std::string phoneNumber;
};

// What the kit's screens tell their delegate, on the main thread: the
// authorization code with the state text it was started with, a failure, or that
// the user cancelled.
class PhoneLoginDelegate {
public:
    virtual ~PhoneLoginDelegate() = default;
    virtual void didCompleteLoginWithAuthorizationCode(PhoneLoginViewController& screen, const std::string& code,
                                                       const std::string& state) = 0;
    virtual void didFailWithError(PhoneLoginViewController& screen, const std::string& error) = 0;
    virtual void didCancel(PhoneLoginViewController& screen) = 0;
};

// The kit's phone screen: it verifies a number with the user and then reports.
// This stand-in keeps what it was given and reports what a test tells it to
// (complete, fail, cancel). Main thread only.
class PhoneLoginViewController : public ui::ViewController {
public:
    PhoneLoginViewController(std::optional<PhoneNumber> phoneNumber, std::string state)
        : phoneNumber_(std::move(phoneNumber)), state_(std::move(state)) {}

    const std::optional<PhoneNumber>& phoneNumber() const { return phoneNumber_; }
    const std::string& state() const { return state_; }
    std::weak_ptr<PhoneLoginDelegate> delegate;
    int skinType = 0;
    Color primaryColor;

    // The user's outcomes; each reaches the delegate once, and the screen is done.
    void complete(const std::string& code, const std::string& state);
    void fail(const std::string& error);
    void cancel();

private:
    std::optional<PhoneNumber> phoneNumber_;
    std::string state_;
};

// The phone-number verification kit, which hands back an authorization code.
class PhoneVerificationKit {
public:
    enum class ResponseType { AuthorizationCode, AccessToken };

    explicit PhoneVerificationKit(ResponseType responseType) : responseType_(responseType) {}
    ResponseType responseType() const { return responseType_; }

    // A screen that verifies the number (none: the user types it in).
    std::shared_ptr<PhoneLoginViewController> viewControllerForPhoneLogin(std::optional<PhoneNumber> phoneNumber,
                                                                          std::string state) const;
    // The screen that resumes a verification left when the application was; none
    // when nothing was under way.
    std::shared_ptr<PhoneLoginViewController> viewControllerForLoginResume() const { return nullptr; }

private:
    ResponseType responseType_;
};

}  // namespace tovik::kit
