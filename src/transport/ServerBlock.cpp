/*
 * Stores an id pair with the moment it was created, and compares later pairs against it.
 */
#include "transport/ServerBlock.h"

#include "foundation/StringHelper.h"
#include "kit/clock/Clock.h"

namespace tovik {

ServerBlock::ServerBlock(const std::optional<std::string>& connectionId,
                         const std::optional<std::string>& confirmationId)
    : connectionId_(connectionId.value_or("")),
      confirmationId_(confirmationId.value_or("")),
      timeBorn_(kit::Clock::nowSinceReferenceDate()) {}

// The same connection id with a different confirmation id does not match, so it counts as a new
// request.
bool ServerBlock::isThis(const std::string& connectionId, const std::string& confirmationId) const {
    return StringHelper::safeCompareIgnoreCase(connectionId_, connectionId) &&
           StringHelper::safeCompareIgnoreCase(confirmationId_, confirmationId);
}

}  // namespace tovik
