/*
 * Orders two entries by a chain of tests in which the first difference decides: a missing user,
 * support on mesh, status, then name.
 */
#include "contacts/ConversationUser.h"

#include "foundation/Text.h"
#include "foundation/Version.h"

namespace tovik {

Comparator<ConversationUser::Pointer> ConversationUser::getCompareBlock() {
    return [](const Pointer& first, const Pointer& second) {
        const bool firstListed = first && first->user();
        const bool secondListed = second && second->user();
        if (!firstListed || !secondListed) return missingLast(firstListed, secondListed);
        if (Version::isMesh() && first->supported() != second->supported()) return first->supported() ? -1 : 1;
        int status1 = first->user()->status();
        int status2 = second->user()->status();
        if (status1 != status2) {
            // Offline is tested before standby, so it sorts last of all: standby against offline
            // passes the first test and gives -1 at the second. Two other differing statuses fall
            // through to the names.
            if (status1 == ContactStatusOffline) return 1;
            if (status2 == ContactStatusOffline) return -1;
            if (status1 == ContactStatusStandby) return 1;
            if (status2 == ContactStatusStandby) return -1;
        }
        return text::compareIgnoreCase(first->user()->displayName(), second->user()->displayName());
    };
}

}  // namespace tovik
