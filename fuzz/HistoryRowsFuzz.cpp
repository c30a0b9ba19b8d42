// Treats arbitrary bytes as an account's stored history database: opens it through
// the history table (probe and column additions included), loads every row and
// restores each into the kind its type names, then uses what the entry restored.
#include "history/HistoryItem.h"
#include "history/HistoryItemTypes.h"
#include "history/HistoryTable.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace tovik;

// The kind the type names; a plain entry for a type no kind has.
std::shared_ptr<HistoryItem> entryFor(const std::string& type) {
    auto item = makeHistoryItemOfType(type);
    return item ? item : std::make_shared<HistoryItem>();
}

const std::filesystem::path& folder() {
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tovik-history-fuzz-" + std::to_string(getpid()));
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::error_code ignored;
    std::filesystem::remove_all(folder(), ignored);
    std::filesystem::create_directories(folder(), ignored);
    std::ofstream(folder() / "tovik.sqlite", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    HistoryTable table;
    table.setDbPath(folder());
    const auto rows = table.loadData();
    if (!rows) return 0;
    for (const HistoryRow& row : *rows) {
        auto item = entryFor(row.type.value_or(std::string()));
        if (!item->restoreDb(&row)) continue;
        const HistoryRow again = item->serializeDb();
        volatile size_t used = again.historyId.value_or(std::string()).size() + item->stateImage().size() +
                               (item->isIncoming() ? 1 : 0) + (item->canRetry() ? 1 : 0);
        (void)used;
    }
    return 0;
}
