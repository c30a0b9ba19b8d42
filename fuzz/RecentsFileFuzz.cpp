// Feeds arbitrary bytes as a stored recents file: the rows read from it, written
// again, must read back to the same rows (the ones with a named contact).
#include "FuzzSupport.h"

#include "hub/RecentsFile.h"
#include "contacts/Contact.h"
#include "foundation/JsonHelper.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tovik::fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tovik;
    const auto document = JsonHelper::JSONValue(fuzz::bytesOf(data, size));
    if (!document) return 0;
    const auto rows = RecentsFile::parse(*document);
    const auto written = RecentsFile::serialize(rows);
    const auto again = RecentsFile::parse(written);
    size_t named = 0;
    for (const auto& row : rows)
        if (row->contact->name() && !row->contact->name()->empty()) ++named;
    fuzz::require(again.size() == named);
    for (const auto& row : again) fuzz::require(row->contact && row->contact->name() && !row->contact->name()->empty());
    fuzz::require(RecentsFile::serialize(again) == written);
    return 0;
}
