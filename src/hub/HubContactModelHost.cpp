/*
 * Answers the contact model by forwarding to the process-wide accessor or to the account manager.
 * It has no fields of its own: the hub and the active account are looked up anew at each call, so
 * two calls in a row can see different accounts.
 */
#include "hub/HubContactModelHost.h"

#include "hub/Tovik.h"
#include "hub/events/Event.h"
#include "signin/AccountManager.h"

namespace tovik {

// This is the hub's name for the user; accountUsername() asks the account manager's active
// account, a separate source.
std::string HubContactModelHost::username() const { return Tovik::getClient()->username(); }

std::string HubContactModelHost::displayName() const { return Tovik::getClient()->getDisplayName(); }

std::shared_ptr<ContactList> HubContactModelHost::contactList() const { return Tovik::getClient()->getContactList(); }

std::shared_ptr<ProfileList> HubContactModelHost::profileList() const { return Tovik::getProfileList(); }

void HubContactModelHost::getUserProfileMetaData(const std::string& username) {
    Tovik::getClient()->getUserProfileMetaData(username);
}

void HubContactModelHost::getChannelProfileMetaData(const std::string& channelName) {
    Tovik::getClient()->getChannelProfileMetaData(channelName);
}

void HubContactModelHost::downloadImageAsync(const std::string& url, std::shared_ptr<Contact> conversation) {
    Tovik::getClient()->downloadImageAsync(url, std::move(conversation));
}

// Goes out as a hub event that carries the conversation.
void HubContactModelHost::cachedImageAvailable(const std::shared_ptr<Contact>& conversation) {
    Tovik::getClient()->sendEvent(Event::initWithType(EVENT_CACHED_IMAGE_AVAILABLE, conversation));
}

std::string HubContactModelHost::accountUsername() const { return AccountManager::getActiveAccount()->username(); }

std::string HubContactModelHost::accountFullName() const { return AccountManager::getFullName(); }

// Read from the active account at each call, so a key kept across a switch would still belong to
// the previous account.
std::string HubContactModelHost::connectedChannelsKey() const {
    return AccountManager::getActiveAccount()->connectedChannelsKey();
}

std::string HubContactModelHost::disconnectedChannelsKey() const {
    return AccountManager::getActiveAccount()->disconnectedChannelsKey();
}

bool HubContactModelHost::accountExists(const std::string& username) const {
    return AccountManager::accountExists(username, std::string());
}

}  // namespace tovik
