/*
 * Converts the row's server-based date to local time on demand.
 */
#include "hub/RecentEntry.h"

#include "foundation/TimeHelper.h"

namespace tovik {

double RecentEntry::dateFix() const { return TimeHelper::systemTimeToLocalTime(date); }

}  // namespace tovik
