#pragma once

#include "control/ControlLineReader.h"

#include <memory>

namespace tovik {

class TovikClient;

// The control's op of the user's history switch, as the settings screen turns it:
//   "keephistory"  "on" true opens the active account's history and keeps every
//                  message there from now on; false closes it. Answers once the
//                  store has opened or closed.
// Main thread, as every op.
void addHistorySwitchOp(ControlLineReader& reader, const std::shared_ptr<TovikClient>& hub);

}  // namespace tovik
