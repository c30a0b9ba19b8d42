#include "hub/HubContactList.h"

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "signin/AccountManager.h"

namespace tovik {
namespace {

std::optional<ContactSignerLookup::Signer> signerOf(const std::shared_ptr<Contact>& contact) {
    if (!contact) return std::nullopt;
    return ContactSignerLookup::Signer{contact->description(), contact->publicKey()};
}

}  // namespace

std::shared_ptr<ContactList> HubContactList::heldFor(const std::string& storeName) const {
    std::lock_guard lock(mutex_);
    return storeName_ == storeName ? list_ : nullptr;
}

void HubContactList::replace(std::shared_ptr<ContactList> list, std::string storeName) {
    std::lock_guard lock(mutex_);
    list_ = std::move(list);
    storeName_ = std::move(storeName);
}

void HubContactList::drop() {
    std::lock_guard lock(mutex_);
    list_.reset();
    storeName_.clear();
}

std::shared_ptr<ContactList> HubContactList::held() const {
    std::lock_guard lock(mutex_);
    return list_;
}

std::optional<ContactSignerLookup::Signer> HubSignerLookup::getContact(const std::string& name,
                                                                       int contactType) const {
    const auto list = currentList();
    return list ? signerOf(list->getContact(name, contactType)) : std::nullopt;
}

std::shared_ptr<ContactList> HubSignerLookup::currentList() const {
    return contacts_->heldFor(AccountManager::getContactsFilename());
}

std::optional<ContactSignerLookup::Signer> HubSignerLookup::getTrendingChannel(const std::string& name) const {
    const auto list = currentList();
    return list ? signerOf(list->getTrendingChannel(name)) : std::nullopt;
}

}  // namespace tovik
