#include "hub/HubContactList.h"

#include "contacts/Channel.h"
#include "contacts/ContactList.h"

namespace tovik {
namespace {

std::optional<ContactSignerLookup::Signer> signerOf(const std::shared_ptr<Contact>& contact) {
    if (!contact) return std::nullopt;
    return ContactSignerLookup::Signer{contact->description(), contact->publicKey()};
}

}  // namespace

std::shared_ptr<ContactList> HubContactList::getOrMake() {
    std::lock_guard lock(mutex_);
    if (!list_) list_ = std::make_shared<ContactList>();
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
