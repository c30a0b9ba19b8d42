#pragma once

namespace tovik {

// Registers the interface files of the contact rows with kit::ui::NibRegistry, under
// their class names: "ContactTableViewCell", "ContactMeshTableViewCell",
// "ContactRequestTableViewCell", "ConversationUserTableViewCell",
// "ConversationUserMeshTableViewCell" and "LocalBlockedUserTableViewCell". The list
// screens call it as they are made (a later registration replaces the same one);
// main thread.
void registerContactNibs();

}  // namespace tovik
