#pragma once

#include "kit/permissions/Permissions.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik::kit {

// One phone number of a person with its label (absent for none).
struct AddressBookPhone {
    std::optional<std::string> label;
    std::string value;
};

// One person of the address book as stored: names may be absent.
struct AddressBookPerson {
    std::optional<std::string> firstName;
    std::optional<std::string> lastName;
    std::vector<std::string> emails;
    std::vector<AddressBookPhone> phones;
};

// What reading one source gave: its people sorted by last name, and, when the
// reading failed part of the way, what went wrong (the people read before stay).
struct AddressBookPeople {
    std::vector<AddressBookPerson> people;
    std::optional<std::string> error;
};

// An opened address book. Its methods may be called from any one thread at a time.
class AddressBookReader {
public:
    virtual ~AddressBookReader() = default;
    // How names are shown: 0 first name first, 1 last name first.
    virtual int nameDisplayOrder() = 0;
    virtual int sourceCount() = 0;
    virtual AddressBookPeople peopleInSource(int source) = 0;
};

// The device address book. No device book exists here: by default it is the JSON
// file addressBookFile() in the data folder (see JsonAddressBook), and a test may
// install a reader of its own. Access goes through kit::Permissions. Any thread.
class AddressBook {
public:
    // The label of the primary phone and of the mobile phone, compared exactly.
    static constexpr const char* kPrimaryPhoneLabel = "_$!<Primary>!$_";
    static constexpr const char* kMobilePhoneLabel = "_$!<Mobile>!$_";

    // 0 not determined, 1 restricted, 2 denied, 3 authorized.
    static int authorizationStatus();
    // Asks the user when the status is not determined; the answer comes on the
    // thread that gives it.
    static void requestAccess(std::function<void(bool granted)> onAnswer);

    // Opens the address book: the installed reader, else the JSON file (an empty
    // book when there is none); nullptr when the file cannot be read as one.
    static std::shared_ptr<AddressBookReader> open();
    // For tests: every open() answers this reader (nullptr: the file again).
    static void setReader(std::shared_ptr<AddressBookReader> reader);
    static std::filesystem::path addressBookFile();

    AddressBook() = delete;
};

}  // namespace tovik::kit
