#pragma once

#include <memory>
#include <string>

namespace tovik {

class HistoryItem;

// A new, empty entry of the kind whose type string (a stored row's `type`) this
// is, compared ignoring case; nullptr for a type no kind has.
std::shared_ptr<HistoryItem> makeHistoryItemOfType(const std::string& type);

}  // namespace tovik
