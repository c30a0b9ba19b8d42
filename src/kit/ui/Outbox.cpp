/*
 * Stores messages as numbered JSON files and reads them back in name order. put() picks the folder
 * and the next free name, while sent() and drafts() share one reader that leaves out files it
 * cannot read or parse.
 */
#include "kit/ui/Outbox.h"

#include <fmt/format.h>

#include <algorithm>

#include "kit/storage/AtomicFile.h"
#include "kit/storage/DataFolders.h"

namespace tovik::kit::ui {

namespace fs = std::filesystem;

namespace {

// Does not descend into subfolders, so drafts are not listed among sent messages. A missing folder
// sets error and gives an empty list.
std::vector<fs::path> messageFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".json" && it->is_regular_file(error)) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<nlohmann::json> messagesIn(const fs::path& folder) {
    std::vector<nlohmann::json> messages;
    for (const fs::path& file : messageFiles(folder)) {
        auto bytes = storage::readWholeFile(file);
        if (!bytes) continue;
        // The last argument turns exceptions off; bad JSON comes back as a discarded value.
        auto message = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
        if (!message.is_discarded()) messages.push_back(std::move(message));
    }
    return messages;
}

}  // namespace

fs::path Outbox::folder() { return storage::dataFolder() / "Outbox"; }

fs::path Outbox::draftsFolder() { return folder() / "Drafts"; }

bool Outbox::put(const std::string& kind, const nlohmann::json& message, bool draft, std::string* error) {
    fs::path where = draft ? draftsFolder() : folder();
    std::error_code made;
    fs::create_directories(where, made);
    // Numbered after those there, so that the files sort in the order written.
    int n = static_cast<int>(messageFiles(where).size()) + 1;
    // With 000001-mail.json and 000003-mail.json there, n starts at 3, that name is taken, and the
    // next mail becomes 000004-mail.json.
    fs::path path = where / fmt::format("{:06d}-{}.json", n, kind);
    while (fs::exists(path, made)) path = where / fmt::format("{:06d}-{}.json", ++n, kind);
    // Invalid UTF-8 is replaced, where the default handler would throw.
    std::string text = message.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    return storage::writeFileAtomically(path, std::vector<uint8_t>(text.begin(), text.end()), 0600, error);
}

std::vector<nlohmann::json> Outbox::sent() { return messagesIn(folder()); }

std::vector<nlohmann::json> Outbox::drafts() { return messagesIn(draftsFolder()); }

}  // namespace tovik::kit::ui
