#include "hub/HubContactList.h"

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "foundation/PersistentStorageImpl.h"
#include "signin/AccountManager.h"

#include <nlohmann/json.hpp>

namespace tovik {
namespace {

std::optional<ContactSignerLookup::Signer> signerOf(const std::shared_ptr<Contact>& contact) {
    if (!contact) return std::nullopt;
    return ContactSignerLookup::Signer{contact->description(), contact->publicKey()};
}

}  // namespace

std::shared_ptr<ContactList> HubContactList::getOrMake() {
    if (auto list = held()) return list;
    // Built again after a sign-out: from the active account's stored list, so that
    // a sign-in that skips the login server still has it. A stored text that does
    // not parse marks the list failed to load, which keeps it from being saved.
    // Made without the lock, which the storage and the account locks must not follow.
    auto made = std::make_shared<ContactList>();
    const std::string stored = PersistentStorageImpl::getInstance()->getString(AccountManager::getContactsFilename());
    if (!stored.empty()) made->loadContacts(nlohmann::json::parse(stored, nullptr, false), nullptr, nullptr);
    std::lock_guard lock(mutex_);
    if (!list_) list_ = std::move(made);
    return list_;
}

void HubContactList::drop() {
    std::lock_guard lock(mutex_);
    list_.reset();
}

std::shared_ptr<ContactList> HubContactList::held() const {
    std::lock_guard lock(mutex_);
    return list_;
}

std::optional<ContactSignerLookup::Signer> HubSignerLookup::getContact(const std::string& name,
                                                                       int contactType) const {
    const auto list = contacts_->held();
    return list ? signerOf(list->getContact(name, contactType)) : std::nullopt;
}

std::optional<ContactSignerLookup::Signer> HubSignerLookup::getTrendingChannel(const std::string& name) const {
    const auto list = contacts_->held();
    return list ? signerOf(list->getTrendingChannel(name)) : std::nullopt;
}

}  // namespace tovik
