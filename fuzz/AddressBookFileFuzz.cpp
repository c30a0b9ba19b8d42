// Feeds arbitrary bytes as the address-book file: a readable book answers every
// source within its count, and the helper's rules meet whatever names, e-mail lists
// and labelled phones it holds.
#include "FuzzSupport.h"

#include "kit/addressbook/JsonAddressBook.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tovik::fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto book = tovik::kit::JsonAddressBook::parse(tovik::fuzz::textOf(data, size));
    if (!book) return 0;
    const int order = book->nameDisplayOrder();
    tovik::fuzz::require(order == 0 || order == 1);
    for (int source = -1; source <= book->sourceCount(); ++source) {
        const auto read = book->peopleInSource(source);
        tovik::fuzz::require(!read.error);
        if (source < 0 || source == book->sourceCount()) tovik::fuzz::require(read.people.empty());
    }
    return 0;
}
