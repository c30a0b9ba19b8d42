#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "HistoryStoreSupport.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "history/HistoryItemMedia.h"
#include "media/ImageMessage.h"
#include "support/StoredAccount.h"

namespace tovik::test {

// The signed-in account's store in the folder its pictures' files use, loaded.
struct ActiveHistory : OpenHistory {
    explicit ActiveHistory(const std::string& user, bool load = true) : OpenHistory(user, false) {
        activateStoredAccount(std::make_shared<AccountEntry>(user, std::string(), false));
        history = std::make_shared<History>(SystemHelper::getHistoryPath(), user, std::string(), false, true, delegate);
        if (load) this->load();
    }
    std::string mediaFolder() const { return *history->getHistoryMediaPath(); }
    // Queues the entries and waits until the pump has filed them all.
    void file(const std::vector<std::shared_ptr<HistoryItem>>& entries) {
        const auto before = history->items().size();
        queue(entries);
        eventually([&] { return history->items().size() >= before + int64_t(entries.size()); });
    }
};

inline std::shared_ptr<User> listedUser(const std::string& name) {
    auto user = User::initWithName(name);
    Tovik::getClient()->getContactList()->add(user);
    return user;
}

inline std::shared_ptr<Channel> listedChannel(const std::string& name) {
    auto channel = Channel::initWithName(name);
    Tovik::getClient()->getContactList()->add(channel);
    return channel;
}

// A picture exchanged with the contact, sent at the time.
inline std::shared_ptr<ImageMessage> pictureFor(const std::shared_ptr<Contact>& contact, const std::string& guid,
                                                double timeSent) {
    auto message = std::make_shared<ImageMessage>(guid);
    message->setContact(contact);
    message->setContactName(contact->name().value_or(""));
    message->setTimeSent(timeSent);
    return message;
}

// A filed picture entry (as the pump would hold it) with its flags and retries.
inline std::shared_ptr<HistoryItemMedia> pictureEntry(const std::string& contact, const std::string& guid,
                                                      double time, int32_t flags = 0, int32_t retries = 0) {
    auto entry = std::make_shared<HistoryItemMedia>();
    entry->setImageMessage(std::make_shared<ImageMessage>(guid));
    entry->setContactName(contact);
    entry->setTimestamp(time);
    entry->setFlags(flags);
    entry->setRetries(retries);
    entry->setItemId(History::generateId());
    return entry;
}

inline void touch(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

}  // namespace tovik::test
