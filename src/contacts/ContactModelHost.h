#pragma once

#include "kit/ProcessSlot.h"

#include <memory>
#include <string>

namespace tovik {

class Contact;
class ContactList;
class ProfileList;

// What the contact model (contacts, channels, conversations, profiles) reads of the
// client and the active account, and what it asks the client to do. The hub installs
// it when it starts; without one the model stands alone: no user is signed in, no
// account is active, there is no contact list or profile cache and no request goes
// out (the answers below). Any thread.
class ContactModelHost {
public:
    virtual ~ContactModelHost() = default;

    // ---- The client -------------------------------------------------------------
    // The signed-in user's name (TovikClient::username).
    virtual std::string username() const { return {}; }
    // The signed-in user's name as others see it (TovikClient::getDisplayName).
    virtual std::string displayName() const { return {}; }
    // The hub's contact list; nullptr without one.
    virtual std::shared_ptr<ContactList> contactList() const { return nullptr; }
    // The process's profile cache (Tovik::getProfileList); nullptr without one.
    virtual std::shared_ptr<ProfileList> profileList() const { return nullptr; }
    // Asks the profile server for a user's or a channel's profile.
    virtual void getUserProfileMetaData(const std::string& /*username*/) {}
    virtual void getChannelProfileMetaData(const std::string& /*channelName*/) {}
    // Downloads the picture into the picture cache, then announces the conversation.
    virtual void downloadImageAsync(const std::string& /*url*/, std::shared_ptr<Contact> /*conversation*/) {}
    // Tells the screens that the conversation's combined picture is in the picture cache.
    virtual void cachedImageAvailable(const std::shared_ptr<Contact>& /*conversation*/) {}

    // ---- The active account (AccountManager) ------------------------------------------
    virtual std::string accountUsername() const { return {}; }
    virtual std::string accountFullName() const { return {}; }
    // The configuration keys of the account's mesh channel lists.
    virtual std::string connectedChannelsKey() const { return {}; }
    virtual std::string disconnectedChannelsKey() const { return {}; }
    // Whether an account of that name is stored without a network name.
    virtual bool accountExists(const std::string& /*username*/) const { return false; }

    // Replaces the process-wide host (nullptr removes it).
    static void install(std::shared_ptr<ContactModelHost> host) { kit::ProcessSlot<ContactModelHost>::set(std::move(host)); }
    // The installed host, else one that gives the answers above.
    static std::shared_ptr<ContactModelHost> current() {
        if (auto host = kit::ProcessSlot<ContactModelHost>::get()) return host;
        static const auto* none = new std::shared_ptr<ContactModelHost>(std::make_shared<ContactModelHost>());
        return *none;
    }
};

}  // namespace tovik
