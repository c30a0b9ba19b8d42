// Feeds arbitrary bytes as the stored profile list text, which an empty cache loads.
// Every profile it keeps must write an entry that reads back to the same entry, and
// the list must still have a JSON text to be saved.
#include "FuzzSupport.h"

#include "contacts/ProfileList.h"
#include "foundation/JsonHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/storage/KeyValueStore.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace tovik;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    kit::Clock::useManualTime(1700000000);
    Tovik::getClient()->setUsername("me");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ProfileList list;
    // In memory only, as the store holds it after a start: the file is not the point here.
    kit::storage::KeyValueStore::standard().setObject(list.profileFileName(), fuzz::textOf(data, size));
    list.loadSavedProfiles();
    for (const auto& profile : list.getProfiles()->getArray()) {
        const auto entry = ProfileList::profileToJSON(*profile);
        const auto reread = ProfileList::profileFromJSON(entry);
        fuzz::require(reread != nullptr);
        fuzz::require(ProfileList::profileToJSON(*reread) == entry);
    }
    fuzz::require(JsonHelper::JSONRepresentation(list.profileListToJSON()).has_value());
    return 0;
}
