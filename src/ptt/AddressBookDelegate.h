#pragma once

#include <cstdint>
#include <string>

namespace tovik {

class AddressbookHelper;

// The owner of an AddressbookHelper. Called on the main thread with:
//  1: a load has been answered; 2: a search has finished (message "");
//  100: reading the address book failed, or the hub reported an error (message:
//  what went wrong).
class AddressBookDelegate {
public:
    virtual ~AddressBookDelegate() = default;
    virtual void addressbookHelper(AddressbookHelper& helper, int32_t event, const std::string& message) = 0;
};

}  // namespace tovik
