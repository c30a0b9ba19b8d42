/*
 * Gives callers an address book reader: the installed one if there is one, otherwise one parsed
 * from a JSON file in the data folder. Permission questions pass straight to Permissions, and
 * open() doesn't ask them itself.
 */
#include "kit/addressbook/AddressBook.h"

#include "kit/addressbook/JsonAddressBook.h"
#include "kit/log/Log.h"
#include "kit/storage/DataFolders.h"

#include <fstream>
#include <mutex>
#include <sstream>

namespace tovik::kit {
namespace {

struct Installed {
    std::mutex mutex;
    std::shared_ptr<AddressBookReader> reader;
};

Installed& installed() {
    static auto* instance = new Installed();  // lives for the process
    return *instance;
}

}  // namespace

int AddressBook::authorizationStatus() { return static_cast<int>(Permissions::status(Permissions::Kind::AddressBook)); }

void AddressBook::requestAccess(std::function<void(bool granted)> onAnswer) {
    Permissions::request(Permissions::Kind::AddressBook, std::move(onAnswer));
}

std::filesystem::path AddressBook::addressBookFile() { return storage::dataFolder() / "addressbook.json"; }

std::shared_ptr<AddressBookReader> AddressBook::open() {
    {
        // The lock covers only this look at the slot and is released before the file is read.
        std::lock_guard lock(installed().mutex);
        if (installed().reader) return installed().reader;
    }
    const auto path = addressBookFile();
    std::error_code error;
    // A missing file means an empty book, not a failure.
    if (!std::filesystem::exists(path, error)) return std::make_shared<JsonAddressBook>(*JsonAddressBook::parse("{}"));
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    auto book = JsonAddressBook::parse(text.str());
    // Null is returned for a file that can't be opened or parsed, so callers must test the result.
    if (!file || !book) {
        TLOG_ERROR("[AB] cannot read the address book {}", path.string());
        return nullptr;
    }
    return std::make_shared<JsonAddressBook>(std::move(*book));
}

// Setting null brings the file back into use. Readers already handed out stay valid through their
// own shared pointers.
void AddressBook::setReader(std::shared_ptr<AddressBookReader> reader) {
    std::lock_guard lock(installed().mutex);
    installed().reader = std::move(reader);
}

}  // namespace tovik::kit
