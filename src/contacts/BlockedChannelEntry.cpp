/*
 * Builds blocked channel records and supplies their equality, hash and two sort orders. Names are
 * compared without regard to case throughout, and the position plays no part in identity.
 */
#include "contacts/BlockedChannelEntry.h"

#include <utility>

#include "foundation/Text.h"

namespace tovik {

std::shared_ptr<BlockedChannelEntry> BlockedChannelEntry::initWithName(std::string name,
                                                                       int32_t position) {
    auto entry = std::make_shared<BlockedChannelEntry>();
    entry->name = std::move(name);
    entry->position = position;
    return entry;
}

bool BlockedChannelEntry::isEqual(const BlockedChannelEntry& other) const {
    return text::equalsIgnoreCase(name, other.name);
}

// Folds the case first so that equal entries hash alike: "News" and "NEWS" must land in the same
// bucket.
std::size_t BlockedChannelEntry::hash() const {
    return std::hash<std::string>()(text::foldCase(name));
}

BlockedChannelEntry::CompareBlock BlockedChannelEntry::getCbName() {
    return [](const std::shared_ptr<BlockedChannelEntry>& a,
              const std::shared_ptr<BlockedChannelEntry>& b) {
        // With one entry missing the present one comes first; two missing entries tie.
        if (!a || !b) return a ? -1 : (b ? 1 : 0);
        return text::compareIgnoreCase(a->name, b->name);
    };
}

BlockedChannelEntry::CompareBlock BlockedChannelEntry::getCbPosition() {
    return [](const std::shared_ptr<BlockedChannelEntry>& a,
              const std::shared_ptr<BlockedChannelEntry>& b) {
        int32_t first = a ? a->position : 0;
        int32_t second = b ? b->position : 0;
        // Compared rather than subtracted, since a difference of two int32_t values can overflow.
        return first < second ? -1 : (first > second ? 1 : 0);
    };
}

}  // namespace tovik
