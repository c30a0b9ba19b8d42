#pragma once

#include "kit/graphics/Color.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"

#include <functional>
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
// The desktop has no text messages to prove a number with, so this stand-in shows
// the number it was given in a field, and its Verify button vouches for what the
// field holds: it completes with the code that names those digits
// (PhoneVerificationKit::authorizationCodeFor). Cancel cancels. Either way the
// screen dismisses itself, then tells its delegate once. Main thread only.
class PhoneLoginViewController : public ui::ViewController {
public:
    static constexpr const char* kVerifyIdentifier = "phone_verify";
    static constexpr const char* kCancelIdentifier = "phone_cancel";
    static constexpr const char* kNumberIdentifier = "phone_number";

    PhoneLoginViewController(std::optional<PhoneNumber> phoneNumber, std::string state)
        : phoneNumber_(std::move(phoneNumber)), state_(std::move(state)) {}

    const std::optional<PhoneNumber>& phoneNumber() const { return phoneNumber_; }
    const std::string& state() const { return state_; }
    std::weak_ptr<PhoneLoginDelegate> delegate;
    int skinType = 0;
    Color primaryColor;

    // The user's outcomes; the first reaches the delegate, and the screen is done.
    void complete(const std::string& code, const std::string& state);
    void fail(const std::string& error);
    void cancel();

protected:
    void loadView() override;

private:
    // Dismissed, then the outcome told, unless one was told before.
    void finish(const std::function<void(PhoneLoginDelegate&)>& tell);
    void verifyTypedNumber();

    std::optional<PhoneNumber> phoneNumber_;
    std::string state_;
    std::shared_ptr<ui::TextField> numberField_;
    bool finished_ = false;
};

// The phone-number verification kit, which hands back an authorization code.
class PhoneVerificationKit {
public:
    enum class ResponseType { AuthorizationCode, AccessToken };

    // What the stand-in's code for a number is: the prefix, then the number's digits.
    static constexpr const char* kCodePrefix = "phone:";
    static std::string authorizationCodeFor(const std::string& digits) { return kCodePrefix + digits; }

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
