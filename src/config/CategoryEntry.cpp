#include "config/CategoryEntry.h"

#include <utility>

namespace tovik {

CategoryEntry::CategoryEntry(std::string code, std::string displayName)
    : code(std::move(code)), displayName(std::move(displayName)) {}

}  // namespace tovik
