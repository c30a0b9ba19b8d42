// Feeds arbitrary bytes to the key-value store as the file it finds at start (an XML
// or binary property list). Either the file is moved aside and the store starts
// empty, or the store holds every key of the file and can write itself back; what it
// wrote reads back to the same file.
#include "FuzzSupport.h"

#include "kit/storage/AtomicFile.h"
#include "kit/storage/KeyValueStore.h"
#include "kit/storage/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace {

using namespace tovik;
using kit::storage::KeyValueStore;
using kit::storage::PropertyList;
namespace fs = std::filesystem;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path file = fuzz::dataFolderPath() / "store.plist";
    fs::path aside = file;
    aside += ".unreadable";
    std::error_code ignored;
    fs::remove(aside, ignored);
    fuzz::writeFile(file, data, size);

    const auto decoded = PropertyList::decode(fuzz::bytesOf(data, size));
    KeyValueStore store(file, 0600);
    if (!decoded || !decoded->is_object()) {
        fuzz::require(!fs::exists(file) && fs::exists(aside));
        return 0;
    }
    fuzz::require(fs::exists(file) && !fs::exists(aside));
    for (const auto& [key, value] : decoded->items()) fuzz::require(store.contains(key));

    fuzz::require(store.synchronize());
    const auto written = kit::storage::readWholeFile(file);
    fuzz::require(written.has_value());
    KeyValueStore reloaded(file, 0600);
    fuzz::require(fs::exists(file));
    fuzz::require(reloaded.synchronize());
    fuzz::require(kit::storage::readWholeFile(file) == written);
    return 0;
}
