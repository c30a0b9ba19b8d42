// An outgoing message over a reusable tunnel: configured without a begin request,
// stored while the tunnel works, and ended with the pause request, which names the
// history id of the tunnel's next message.
#include "voice/MessageOutContext.h"

#include "contacts/Contact.h"
#include "history/History.h"
#include "history/HistoryItemAudioOut.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "voice/MessageManager.h"
#include "voice/MessageTunnel.h"
#include "voice/NetworkMessageSetup.h"

namespace tovik {

void MessageOutContext::configureTunnel(const std::shared_ptr<Contact>& contact, const std::shared_ptr<Encoder>& encoder,
                                        const std::shared_ptr<MessageTunnelOut>& tunnel,
                                        const std::optional<std::string>& eid) {
    {
        // A live message to the user whose tunnel stands in for the begin request.
        std::lock_guard lock(lock_);
        configureLive(contact, std::nullopt, nullptr, 0, encoder, nullptr, eid);
        tunnel_.set(tunnel);
        if (auto item = getHistoryItem()) item->setItemId(tunnel->uid());
        tunnel->resetLastUsed();
    }
    onConnectSuccedeed(nullptr, tunnel->address(), std::nullopt);
}

bool MessageOutContext::keepsTunnelOrGoesOffline() {
    const auto tunnel = tunnel_.get();
    if (!tunnel || tunnel->isWorking()) return true;
    if (!supportsOffline_) {
        TLOG_INFO("[MOC]->OED Halting outgoing message due to broken tunnel");
        return false;
    }
    TLOG_INFO("[MOC]->OED Switching tunnel message to offline due to broken tunnel");
    std::lock_guard lock(lock_);
    if (messageType_ == MessageOutTypeLive) uncountLive();
    messageType_ = MessageOutTypeOffline;
    if (const auto contact = this->contact()) contact->disableTunnel(false);
    tunnel_.set(nullptr);
    return true;
}

void MessageOutContext::pauseTunnel(const std::shared_ptr<MessageTunnelOut>& tunnel, int32_t packets) {
    const auto contact = this->contact();
    tunnel->setUid(History::generateId());
    const auto request = NetworkMessagePause::initWithClient(client_, contact, tunnel->address(), tunnel->tunnelId(),
                                                             tunnel->uid(), packets);
    contact->disableTunnel(true);
    auto self = shared_from_this();
    const auto completed = [self, tunnel, contact](bool success, bool lostPackets) {
        self->finished_ = true;
        if (!success) {
            tunnel->setInvalid();
            self->scheduleResend(lostPackets);
        } else if (self->supportsOffline_) {
            self->disconnected_ = true;
            self->updateHistoryRecentStatus();
        }
        contact->disableTunnel(false);
        self->client_->getMessageManager()->onBackgroundDeliveryComplete();
    };
    // Without a location to pause at, the message is left to the history's resend.
    if (!request) return completed(false, false);
    request->runAsync([request, completed] { completed(request->success(), request->lostPackets()); });
}

}  // namespace tovik
