#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/ContainerElement.h"

namespace tovik {

// A channel the user has blocked, with its place in the order of blocking. A plain
// value record: the contact list's list of them locks itself.
struct BlockedChannelEntry {
    using CompareBlock = Comparator<std::shared_ptr<BlockedChannelEntry>>;

    std::string name;      // the identity, compared ignoring case
    int32_t position = 0;  // a larger number was blocked later

    static std::shared_ptr<BlockedChannelEntry> initWithName(std::string name, int32_t position);

    // The same channel name ignoring case.
    bool isEqual(const BlockedChannelEntry& other) const;
    bool operator==(const BlockedChannelEntry& other) const { return isEqual(other); }
    std::size_t hash() const;

    // Names ignoring case; a missing entry sorts after the others.
    static CompareBlock getCbName();
    // Positions, smaller first; a missing entry counts as position 0.
    static CompareBlock getCbPosition();
};

}  // namespace tovik
