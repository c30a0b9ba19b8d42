/*
 * Takes a phone number through the kit's login screen and passes the resulting code to the server.
 * A flow is claimed by begin(), then prepareVerificationKit() sets up the kit and a new state
 * text, and showVerificationKit() presents the screen; the channel flow puts an alert and a
 * request for the user's info in front. The info event and a timer both try to show the screen,
 * and verificationKitShown_ lets only the first of them do it.
 */
#include "signin/PhoneNumberVerification.h"

#include "contacts/Channel.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ContactEvents.h"
#include "kit/dispatch/DispatchQueue.h"

namespace tovik {

namespace {

constexpr int kCancelButton = 0;
constexpr int kSpeakRequirement = 1;
constexpr size_t kNumberWithCountryCodeLength = 11;
constexpr int kKitSkin = 2;
const kit::Color kKitColor = kit::Color::rgb(0.19, 0.6, 0.75, 1.0);

}  // namespace

const std::shared_ptr<PhoneNumberVerification>& PhoneNumberVerification::instance() {
    // Made on first use and never deleted, so it stays valid during process exit. It has to be
    // owned by a shared_ptr, because shared_from_this() and weak_from_this() depend on that.
    static const auto* made = new std::shared_ptr<PhoneNumberVerification>(std::make_shared<PhoneNumberVerification>());
    return *made;
}

// Test and set happen under one lock, so of two simultaneous starts one gets true and the other
// false.
bool PhoneNumberVerification::begin() {
    std::lock_guard lock(lock_);
    if (inProgress_) return false;
    inProgress_ = true;
    return true;
}

void PhoneNumberVerification::verify(const std::string& phone,
                                     const std::shared_ptr<kit::ui::ViewController>& viewController) {
    if (!begin()) return;
    {
        std::lock_guard lock(lock_);
        viewController_ = viewController;
        phone_ = phone;
    }
    prepareVerificationKit();
    showVerificationKit();
}

void PhoneNumberVerification::verifyForChannel(const std::shared_ptr<Channel>& channel,
                                               const std::shared_ptr<kit::ui::ViewController>& viewController) {
    // The channel is tested before begin(); otherwise a null channel would claim the flow and
    // nothing would end it.
    if (!channel || !begin()) return;
    std::shared_ptr<kit::ui::AlertView> alert;
    {
        std::lock_guard lock(lock_);
        viewController_ = viewController;
        channel_ = channel;
        const std::string message = channel->phoneVerificationRequirement() == kSpeakRequirement
                                        ? "message_verified_phone_required_to_speak"
                                        : "message_verified_phone_required";
        alertConfirm_ = kit::ui::AlertView::make(
            SystemHelper::localize("title_verified_phone_required"),
            SystemHelper::localize(message, "%name%", channel->displayName()), weak_from_this(),
            SystemHelper::localize("button_no"), {SystemHelper::localize("button_yes")});
        alert = alertConfirm_;
    }
    alert->show();
}

void PhoneNumberVerification::clickedButtonAtIndex(kit::ui::AlertView&, int index) {
    if (index == kCancelButton) return verificationComplete();
    const auto& hub = Tovik::getClient();
    // The listener goes in before the request, so that the answer cannot be missed.
    hub->addListener(shared_from_this());
    hub->getUserInfo();
    prepareVerificationKit();
    // A slow answer does not hold up the kit. If the user info comes after 0.2 s, onEvent() shows
    // the kit with the number and this call finds it shown; if it comes after 0.8 s, the kit has
    // already opened at 0.5 s without a number.
    kit::DispatchQueue::main()->after(kShowKitDelaySeconds, [weakSelf = weak_from_this()] {
        if (const auto self = weakSelf.lock()) self->showVerificationKit();
    });
}

void PhoneNumberVerification::onEvent(const std::shared_ptr<const Event>& event) {
    const auto info = std::dynamic_pointer_cast<const UserInfoEvent>(event);
    if (!info) return;
    {
        std::lock_guard lock(lock_);
        if (verificationKitShown_) return;
        const auto& results = info->results();
        const auto phone = results.find("phone");
        // A missing or non-string phone becomes an empty text, and the kit then opens without a
        // number.
        phone_ = phone != results.end() && phone->is_string() ? phone->get<std::string>() : std::string();
    }
    showVerificationKit();
}

// Has to run before showVerificationKit(), which does nothing without a kit and passes on the
// state text made here. An existing kit is kept, while the state text is new at every call.
void PhoneNumberVerification::prepareVerificationKit() {
    std::lock_guard lock(lock_);
    verificationKitShown_ = false;
    if (!verificationKit_)
        verificationKit_ = std::make_shared<kit::PhoneVerificationKit>(kit::PhoneVerificationKit::ResponseType::AuthorizationCode);
    pendingLoginViewController_ = verificationKit_->viewControllerForLoginResume();
    if (pendingLoginViewController_) pendingLoginViewController_->delegate = weak_from_this();
    inputState_ = Tovik::getUUID();
}

void PhoneNumberVerification::showVerificationKit() {
    std::shared_ptr<kit::ui::ViewController> presenter;
    std::shared_ptr<kit::PhoneLoginViewController> screen;
    {
        std::lock_guard lock(lock_);
        // The timer relies on this test: it may fire after the kit was shown or after the flow has
        // ended.
        if (verificationKitShown_ || !inProgress_ || !verificationKit_) return;
        presenter = viewController_.lock();
        if (presenter) {
            // createPhoneNumber() takes lock_ again on the same thread, which only a recursive
            // mutex allows.
            screen = verificationKit_->viewControllerForPhoneLogin(createPhoneNumber(), inputState_);
            screen->skinType = kKitSkin;
            screen->primaryColor = kKitColor;
            screen->delegate = weak_from_this();
            verificationKitShown_ = true;
        }
    }
    // The presenter is held weakly and may be gone by now; ending the flow here keeps it from
    // blocking the next start.
    if (!presenter) return verificationComplete();
    presenter->presentViewController(screen, true);
    Tovik::getClient()->removeListener(shared_from_this());
}

std::optional<kit::PhoneNumber> PhoneNumberVerification::createPhoneNumber() const {
    std::lock_guard lock(lock_);
    if (phone_.empty()) return std::nullopt;
    // Only the length and the first character are tested: "15550100123" gives "1" and
    // "5550100123", while "+15550100123" has 12 characters and goes whole with an empty country
    // code.
    if (phone_.size() == kNumberWithCountryCodeLength && (phone_[0] == '1' || phone_[0] == '7'))
        return kit::PhoneNumber{phone_.substr(0, 1), phone_.substr(1)};
    return kit::PhoneNumber{"", phone_};
}

void PhoneNumberVerification::didCompleteLoginWithAuthorizationCode(kit::PhoneLoginViewController&,
                                                                    const std::string& code, const std::string& state) {
    std::shared_ptr<Channel> channel;
    {
        std::lock_guard lock(lock_);
        // A code for another flow's state sends nothing, but still ends this one.
        if (state != inputState_) return verificationComplete();
        // Null for an account flow or when the channel is gone; the code is sent either way.
        channel = channel_.lock();
    }
    // The flow stays in progress until the callback runs, so begin() refuses a new one meanwhile.
    Tovik::getClient()->verifyPhoneNumberOnServer(code, channel, [weakSelf = weak_from_this()] {
        if (const auto self = weakSelf.lock()) self->verificationComplete();
    });
}

void PhoneNumberVerification::didFailWithError(kit::PhoneLoginViewController&, const std::string&) {
    verificationComplete();
}

void PhoneNumberVerification::didCancel(kit::PhoneLoginViewController&) { verificationComplete(); }

void PhoneNumberVerification::verificationComplete() {
    Tovik::getClient()->removeListener(shared_from_this());
    std::lock_guard lock(lock_);
    // The channel must be read before channel_ is reset below. Requirements other than
    // kSpeakRequirement are left as they are.
    if (const auto channel = channel_.lock(); channel && channel->phoneVerificationRequirement() == kSpeakRequirement)
        channel->setPhoneVerificationRequirement(0);
    inProgress_ = false;
    verificationKitShown_ = false;
    viewController_.reset();
    channel_.reset();
    alertConfirm_.reset();
    verificationKit_.reset();
    pendingLoginViewController_.reset();
    inputState_.clear();
    phone_.clear();
}

bool PhoneNumberVerification::inProgress() const {
    std::lock_guard lock(lock_);
    return inProgress_;
}

bool PhoneNumberVerification::verificationKitShown() const {
    std::lock_guard lock(lock_);
    return verificationKitShown_;
}

std::string PhoneNumberVerification::phone() const {
    std::lock_guard lock(lock_);
    return phone_;
}

std::shared_ptr<kit::ui::AlertView> PhoneNumberVerification::alertConfirm() const {
    std::lock_guard lock(lock_);
    return alertConfirm_;
}

}  // namespace tovik
