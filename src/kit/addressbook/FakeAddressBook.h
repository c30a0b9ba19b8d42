#pragma once

#include "kit/addressbook/AddressBook.h"

#include <mutex>

namespace tovik::kit {

// A scripted address book for tests: the people of each source as given (already
// in the order a reader answers), and optionally a source whose reading fails
// after a number of people. Any thread.
class FakeAddressBook : public AddressBookReader {
public:
    void setNameDisplayOrder(int order);
    void addSource(std::vector<AddressBookPerson> people);
    // Reading the source answers its first `readBefore` people and the error.
    void failInSource(int source, std::size_t readBefore, std::string error);

    int nameDisplayOrder() override;
    int sourceCount() override;
    AddressBookPeople peopleInSource(int source) override;

private:
    std::mutex mutex_;
    int nameOrder_ = 1;
    std::vector<std::vector<AddressBookPerson>> sources_;
    int failingSource_ = -1;
    std::size_t readBefore_ = 0;
    std::string error_;
};

}  // namespace tovik::kit
