/*
 * Passes what PTTController asks through the PTTControllerHub interface on to the hub client, the
 * application object, the error alerter and the message manager. The implementation keeps no state
 * and reaches its targets through Tovik at the time of the call. A missing contact list gives
 * nullptr, and a missing alerter or message manager turns the call into nothing.
 */
#include "ptt/PTTControllerHub.h"

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "hub/Alerter.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "voice/MessageManager.h"

namespace tovik {
namespace {

class HubPttTarget : public PTTControllerHub {
public:
    void clearBusyState() override { Tovik::clearBusyState(); }
    void clearToastMessage() override { Tovik::getApp().clearToastMessage(); }
    void showToastMessage(const std::string& text) override { Tovik::getApp().showToastMessage(text); }
    std::shared_ptr<Contact> findListedContact(const std::shared_ptr<Contact>& contact) override {
        const auto list = Tovik::getClient()->getContactList();
        return list ? list->find(contact) : nullptr;
    }
    void onError() override {
        if (const auto alerter = Tovik::getClient()->alerter()) alerter->onError();
    }
    void messageStart(const std::shared_ptr<Contact>& contact, const std::shared_ptr<ChannelUser>& channelUser,
                      const std::optional<std::string>& subchannel, int32_t roles) override {
        Tovik::getClient()->messageStart(contact, channelUser, subchannel, roles);
    }
    void messageEnd() override { Tovik::getClient()->messageEnd(); }
    void recheckWaitingMessages(const std::shared_ptr<Channel>& channel,
                                const std::shared_ptr<SelectedContact>& selected) override {
        const auto& engine = Tovik::getClient()->getMessageManager();
        if (!engine) return;
        engine->checkSubchannel(selected);
        // Sub-channel listening is looked at for whatever channel comes in, but the check on
        // untrusted authors is left out unless isKurat() is true.
        if (channel->isKurat()) engine->checkMuteUntrusted(channel, selected);
    }
};

}  // namespace

std::shared_ptr<PTTControllerHub> PTTControllerHub::makeDefault() { return std::make_shared<HubPttTarget>(); }

}  // namespace tovik
