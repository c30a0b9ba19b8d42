#include "hub/IncomingCommandTable.h"

namespace tovik {

void IncomingCommandTable::add(const std::string& command, Handler handler) {
    std::lock_guard lock(mutex_);
    rows_[command] = std::move(handler);
}

IncomingCommandTable::Handler IncomingCommandTable::find(const std::string& command) const {
    std::lock_guard lock(mutex_);
    const auto found = rows_.find(command);
    return found == rows_.end() ? Handler() : found->second;
}

}  // namespace tovik
