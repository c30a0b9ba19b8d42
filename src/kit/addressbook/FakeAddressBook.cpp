/*
 * Answers an address book from scripted lists held in memory, one list of people for each source.
 * The set-up methods and the reader methods take the same mutex, and what is read is a copy, so a
 * test may change the script while another thread reads.
 */
#include "kit/addressbook/FakeAddressBook.h"

namespace tovik::kit {

void FakeAddressBook::setNameDisplayOrder(int order) {
    std::lock_guard lock(mutex_);
    nameOrder_ = order;
}

void FakeAddressBook::addSource(std::vector<AddressBookPerson> people) {
    std::lock_guard lock(mutex_);
    sources_.push_back(std::move(people));
}

void FakeAddressBook::failInSource(int source, std::size_t readBefore, std::string error) {
    std::lock_guard lock(mutex_);
    failingSource_ = source;
    readBefore_ = readBefore;
    error_ = std::move(error);
}

int FakeAddressBook::nameDisplayOrder() {
    std::lock_guard lock(mutex_);
    return nameOrder_;
}

int FakeAddressBook::sourceCount() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(sources_.size());
}

AddressBookPeople FakeAddressBook::peopleInSource(int source) {
    std::lock_guard lock(mutex_);
    if (source < 0 || source >= static_cast<int>(sources_.size())) return {};
    AddressBookPeople read{sources_[source], std::nullopt};
    if (source == failingSource_) {
        // The guard lets resize() only shorten: with 5 people and readBefore_ 2, two stay; with
        // readBefore_ 9, all five stay beside the error.
        if (read.people.size() > readBefore_) read.people.resize(readBefore_);
        read.error = error_;
    }
    return read;
}

}  // namespace tovik::kit
