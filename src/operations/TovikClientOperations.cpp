// The public contact and channel operations: each checks its arguments, may
// change the local list at once, and hands the work to the command thread as an
// internal command.
#include "hub/TovikClient.h"

#include "contacts/ContactList.h"
#include "kit/log/Log.h"

namespace tovik {

void TovikClient::removeContact(const std::shared_ptr<Contact>& contact, bool deleteChannel) {
    const auto list = getContactList();
    if (!contact || !list || !list->getContact(contact->name().value_or(""), contact->cType())) return;
    queueCommand(std::make_shared<Command>(InternalCommandId::REMOVE_CONTACT,
                                           CommandValue::Dictionary{{"contact", contact}, {"delete", deleteChannel}}));
}

}  // namespace tovik
