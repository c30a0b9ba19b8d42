// Treats arbitrary bytes as an account's stored history database: opens it through
// the history table (probe and column additions included), loads every row and
// restores each into the kind its type names, then uses what the entry restored.
#include "history/HistoryItemAlert.h"
#include "history/HistoryItemChannelAction.h"
#include "history/HistoryItemConversationAction.h"
#include "history/HistoryItemLocation.h"
#include "history/HistoryTable.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace tovik;

std::shared_ptr<HistoryItem> entryFor(const std::string& type) {
    static const std::map<std::string, std::function<std::shared_ptr<HistoryItem>()>> kinds = {
        {"am", [] { return std::make_shared<HistoryItemAlert>(); }},
        {"loc", [] { return std::make_shared<HistoryItemLocation>(); }},
        {"bm", [] { return std::make_shared<HistoryItemBlock>(); }},
        {"um", [] { return std::make_shared<HistoryItemUnblock>(); }},
        {"mm", [] { return std::make_shared<HistoryItemChannelMute>(); }},
        {"umm", [] { return std::make_shared<HistoryItemChannelUnMute>(); }},
        {"km", [] { return std::make_shared<HistoryItemChannelKick>(); }},
        {"amm", [] { return std::make_shared<HistoryItemAddModerator>(); }},
        {"rmm", [] { return std::make_shared<HistoryItemRemoveModerator>(); }},
        {"atm", [] { return std::make_shared<HistoryItemAddTrust>(); }},
        {"rtm", [] { return std::make_shared<HistoryItemRemoveTrust>(); }},
        {"aam", [] { return std::make_shared<HistoryItemAddAdmin>(); }},
        {"ram", [] { return std::make_shared<HistoryItemRemoveAdmin>(); }},
        {"ci", [] { return std::make_shared<HistoryItemConversationInvite>(); }},
        {"cr", [] { return std::make_shared<HistoryItemConversationRename>(); }},
        {"cl", [] { return std::make_shared<HistoryItemConversationLeave>(); }},
    };
    auto found = kinds.find(type);
    return found == kinds.end() ? std::make_shared<HistoryItem>() : found->second();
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
    for (const HistoryRow& row : table.loadData()) {
        auto item = entryFor(row.type.value_or(std::string()));
        if (!item->restoreDb(&row)) continue;
        const HistoryRow again = item->serializeDb();
        volatile size_t used = again.historyId.value_or(std::string()).size() + item->stateImage().size() +
                               (item->isIncoming() ? 1 : 0) + (item->canRetry() ? 1 : 0);
        (void)used;
    }
    return 0;
}
