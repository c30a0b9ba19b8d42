/*
 * Sign-out is only queued here, as a SIGN_OUT command.
 */
#include "hub/TovikClient.h"

namespace tovik {

void TovikClient::signOut() { queueCommand(std::make_shared<Command>(InternalCommandId::SIGN_OUT)); }

}  // namespace tovik
