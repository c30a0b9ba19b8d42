/*
 * Compares two downloads by lower-cased name and URL; received data, connection and status play no
 * part.
 */
#include "signin/DownLoadEntry.h"

#include "foundation/Utils.h"

namespace tovik {

bool DownLoadEntry::isEqual(const DownLoadEntry& other) const {
    return Utils::toLowerCase(name) == Utils::toLowerCase(other.name) &&
           Utils::toLowerCase(urlString) == Utils::toLowerCase(other.urlString);
}

}  // namespace tovik
