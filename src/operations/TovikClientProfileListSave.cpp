/*
 * Saves the profile list through the one that Tovik holds.
 */
#include "hub/TovikClient.h"

#include "contacts/ProfileList.h"
#include "hub/Tovik.h"

namespace tovik {

void TovikClient::doSaveProfileList() { Tovik::getProfileList()->saveProfiles(); }

}  // namespace tovik
