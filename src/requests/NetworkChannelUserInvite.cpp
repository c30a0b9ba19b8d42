#include "requests/NetworkChannelUserInvite.h"

#include "contacts/Contact.h"
#include "kit/log/Log.h"
#include "wire/TovikProtocol.h"

#include <nlohmann/json.hpp>

namespace tovik {

std::shared_ptr<NetworkChannelUserInvite> NetworkChannelUserInvite::create(std::shared_ptr<RequestClient> client,
                                                                           std::shared_ptr<Contact> contact,
                                                                           const std::string& channelName,
                                                                           const std::string& passwordOnlyHash) {
    if (!hasContact(contact)) return nullptr;
    return std::make_shared<NetworkChannelUserInvite>(std::move(client), std::move(contact), channelName,
                                                      passwordOnlyHash);
}

NetworkChannelUserInvite::NetworkChannelUserInvite(std::shared_ptr<RequestClient> client,
                                                   std::shared_ptr<Contact> contact, const std::string& channelName,
                                                   const std::string& passwordOnlyHash)
    : NetworkDialogueToContact(std::move(client), std::move(contact)) {
    setClassName("Tovik_NetworkChannelUserInvite");
    setEncrypt(true);
    addContextWithContact(this->contact());
    nlohmann::json body{{TovikProtocol::command(), TovikProtocol::channelInvite()},
                        {TovikProtocol::name(), channelName}};
    if (!passwordOnlyHash.empty()) body[TovikProtocol::passwordHash()] = passwordOnlyHash;
    const std::string text = body.dump();
    setPacketData(std::vector<uint8_t>(text.begin(), text.end()));
}

bool NetworkChannelUserInvite::onReadComplete(const std::shared_ptr<Context>& context) {
    if (!NetworkDialogueToContact::onReadComplete(context)) return false;
    TLOG_INFO("Sent invite to {} ({})", contactText(), addressText(context));
    return true;
}

}  // namespace tovik
