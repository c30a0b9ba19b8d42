// Feeds arbitrary bytes as the invitation site's answers: the invitations of an
// address give named users and channels only, each inviter once, and the channel
// look-up gives names that are not empty.
#include "FuzzSupport.h"

#include "contacts/Contact.h"
#include "signin/InvitationAnswers.h"

#include <cstddef>
#include <cstdint>
#include <set>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tovik::fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = tovik::fuzz::textOf(data, size);
    if (const auto contacts = tovik::InvitationAnswers::contactsFrom(text)) {
        std::set<std::string> users;
        for (const auto& contact : *contacts) {
            tovik::fuzz::require(contact != nullptr && contact->name().has_value());
            if (contact->cType() == tovik::ContactTypeUser) tovik::fuzz::require(users.insert(*contact->name()).second);
            else tovik::fuzz::require(!contact->name()->empty());
        }
    }
    for (const auto& name : tovik::InvitationAnswers::channelNamesFrom(text)) tovik::fuzz::require(!name.empty());
    return 0;
}
