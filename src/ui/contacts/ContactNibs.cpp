/*
 * Passes the registration on to each row class's own registerNib, so that the name and the making
 * of a row stay with its class; a new contact row needs its call added here.
 */
#include "ui/contacts/ContactNibs.h"

#include "ui/contacts/ContactMeshTableViewCell.h"
#include "ui/contacts/ContactRequestTableViewCell.h"
#include "ui/contacts/ContactTableViewCell.h"
#include "ui/contacts/ConversationUserMeshTableViewCell.h"
#include "ui/contacts/ConversationUserTableViewCell.h"
#include "ui/contacts/LocalBlockedUserTableViewCell.h"

namespace tovik {

void registerContactNibs() {
    ContactTableViewCell::registerNib();
    ContactMeshTableViewCell::registerNib();
    ContactRequestTableViewCell::registerNib();
    ConversationUserTableViewCell::registerNib();
    ConversationUserMeshTableViewCell::registerNib();
    LocalBlockedUserTableViewCell::registerNib();
}

}  // namespace tovik
