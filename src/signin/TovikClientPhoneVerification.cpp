// Sending a phone verification's code to the supernode.
#include "contacts/Channel.h"
#include "hub/TovikClient.h"
#include "requests/NetworkVerifyPhone.h"

namespace tovik {

namespace {
constexpr int kJoinRequirement = 2;
}

void TovikClient::verifyPhoneNumberOnServer(const std::string& code, const std::shared_ptr<Channel>& channel,
                                            std::function<void()> callback) {
    auto request = std::make_shared<NetworkVerifyPhone>(shared_from_this(), code);
    request->runAsync([weakHub = weak_from_this(), request, channel, callback = std::move(callback)] {
        const auto hub = weakHub.lock();
        if (hub && request->success()) {
            hub->sendEvent(Event::initWithType(EVENT_PHONE_NUMBER_VERIFIED, request->result()));
            if (channel && channel->phoneVerificationRequirement() == kJoinRequirement && !channel->isOnline())
                hub->connectChannel(channel->name().value_or(""), false);
        }
        if (callback) callback();
    });
}

}  // namespace tovik
