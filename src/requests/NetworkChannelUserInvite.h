#pragma once

#include "requests/NetworkDialogueToContact.h"

namespace tovik {

// Invites one user to a channel ("channel_invite") at every location of the user,
// with the body enciphered for the user's key; the first good reply completes it.
class NetworkChannelUserInvite : public NetworkDialogueToContact {
public:
    // nullptr (nothing to send) for a missing contact. passwordOnlyHash: the
    // channel's password-only hash, empty for an open channel.
    static std::shared_ptr<NetworkChannelUserInvite> create(std::shared_ptr<RequestClient> client,
                                                            std::shared_ptr<Contact> contact,
                                                            const std::string& channelName,
                                                            const std::string& passwordOnlyHash);

    NetworkChannelUserInvite(std::shared_ptr<RequestClient> client, std::shared_ptr<Contact> contact,
                             const std::string& channelName, const std::string& passwordOnlyHash);

    bool onReadComplete(const std::shared_ptr<Context>& context) override;
};

}  // namespace tovik
