#pragma once

#include "contacts/ContactModelHost.h"

namespace tovik {

// The contact model's host over the accessor's one hub and profile cache and the
// account manager, all of which live as long as the process: the model reaches the
// same hub, whichever hub installed this host. Any thread.
class HubContactModelHost final : public ContactModelHost {
public:
    std::string username() const override;
    std::string displayName() const override;
    std::shared_ptr<ContactList> contactList() const override;
    std::shared_ptr<ProfileList> profileList() const override;
    void getUserProfileMetaData(const std::string& username) override;
    void getChannelProfileMetaData(const std::string& channelName) override;
    void downloadImageAsync(const std::string& url, std::shared_ptr<Contact> conversation) override;
    void cachedImageAvailable(const std::shared_ptr<Contact>& conversation) override;

    std::string accountUsername() const override;
    std::string accountFullName() const override;
    std::string connectedChannelsKey() const override;
    std::string disconnectedChannelsKey() const override;
    bool accountExists(const std::string& username) const override;
};

}  // namespace tovik
