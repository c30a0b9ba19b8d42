/*
 * Formats a row for logs, writing (null) for an absent id or type.
 */
#include "history/HistoryRow.h"

#include <fmt/format.h>

namespace tovik {

std::string HistoryRow::logLine() const {
    return fmt::format("id:{} type:{}", historyId.value_or("(null)"), type.value_or("(null)"));
}

}  // namespace tovik
