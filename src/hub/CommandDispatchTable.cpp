#include "hub/CommandDispatchTable.h"

namespace tovik {

void CommandDispatchTable::add(int commandId, Worker worker) {
    std::lock_guard lock(mutex_);
    rows_[commandId] = std::move(worker);
}

CommandDispatchTable::Worker CommandDispatchTable::find(int commandId) const {
    std::lock_guard lock(mutex_);
    const auto found = rows_.find(commandId);
    return found == rows_.end() ? Worker() : found->second;
}

}  // namespace tovik
