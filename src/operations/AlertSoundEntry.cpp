/*
 * Checks a sound against an alert type; the empty list is tested first because std::any_of would
 * return false for it.
 */
#include "operations/AlertSoundEntry.h"

#include <algorithm>

#include "foundation/SystemHelper.h"

namespace tovik {

bool AlertSoundEntry::isValidType(int soundType) const {
    return arrayTypes.empty() || std::any_of(arrayTypes.begin(), arrayTypes.end(), [soundType](const std::string& name) {
               return SystemHelper::soundStringToType(name) == soundType;
           });
}

}  // namespace tovik
