#pragma once

#include "hub/events/Event.h"
#include "kit/phone/PhoneVerificationKit.h"
#include "kit/ui/AlertView.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tovik {

class Channel;

// Drives one phone-number verification at a time: for the account (straight to
// the kit) or for a channel that requires a verified phone (a confirmation prompt
// first, and the account's number fetched from the server). The kit hands back an
// authorization code with the flow's state text; the code goes to the supernode.
// Every way out of a flow ends in verificationComplete(), which makes the next
// start possible.
//
// The prompts, the kit's callbacks and the hub's events come on the main thread;
// the server's answer ends the flow on a global queue. The object's lock guards
// every field.
class PhoneNumberVerification : public kit::ui::AlertViewDelegate,
                                public EventListener,
                                public kit::PhoneLoginDelegate,
                                public std::enable_shared_from_this<PhoneNumberVerification> {
public:
    static constexpr double kShowKitDelaySeconds = 0.5;

    static const std::shared_ptr<PhoneNumberVerification>& instance();

    // Starts a flow unless one is in progress.
    void verify(const std::string& phone, const std::shared_ptr<kit::ui::ViewController>& viewController);
    void verifyForChannel(const std::shared_ptr<Channel>& channel,
                          const std::shared_ptr<kit::ui::ViewController>& viewController);

    // The confirmation prompt: the cancel button (0) ends the flow, the other
    // fetches the account's phone and shows the kit.
    void clickedButtonAtIndex(kit::ui::AlertView& alert, int index) override;
    // EVENT_USER_INFO_RECEIVED brings the account's phone number.
    void onEvent(const std::shared_ptr<const Event>& event) override;

    void prepareVerificationKit();
    void showVerificationKit();
    // The kit's form of the phone: an 11-digit number starting with 1 or 7 splits
    // into that country code and ten digits; any other goes whole. None when empty.
    std::optional<kit::PhoneNumber> createPhoneNumber() const;

    void didCompleteLoginWithAuthorizationCode(kit::PhoneLoginViewController& screen, const std::string& code,
                                               const std::string& state) override;
    void didFailWithError(kit::PhoneLoginViewController& screen, const std::string& error) override;
    void didCancel(kit::PhoneLoginViewController& screen) override;

    // Ends the flow: a channel's requirement to speak (1) is dropped in memory,
    // and every field is reset.
    void verificationComplete();

    bool inProgress() const;
    bool verificationKitShown() const;
    std::string phone() const;
    std::shared_ptr<kit::ui::AlertView> alertConfirm() const;

private:
    // Takes the flow when none is in progress.
    bool begin();

    mutable std::recursive_mutex lock_;
    bool inProgress_ = false;
    bool verificationKitShown_ = false;
    std::weak_ptr<kit::ui::ViewController> viewController_;
    std::weak_ptr<Channel> channel_;
    std::shared_ptr<kit::ui::AlertView> alertConfirm_;
    std::shared_ptr<kit::PhoneVerificationKit> verificationKit_;
    std::shared_ptr<kit::PhoneLoginViewController> pendingLoginViewController_;
    std::string inputState_;
    std::string phone_;
};

}  // namespace tovik
