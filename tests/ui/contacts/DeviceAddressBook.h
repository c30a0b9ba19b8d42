#pragma once
// Include before the window fixture: Xlib's Status macro would clash with the
// permission's.
#include <memory>
#include <utility>
#include <vector>

#include "kit/addressbook/FakeAddressBook.h"
#include "kit/permissions/Permissions.h"

namespace tovik::test {

// The people as the device's address book, which the client may read.
inline void useAddressBook(std::vector<kit::AddressBookPerson> people) {
    const auto book = std::make_shared<kit::FakeAddressBook>();
    book->addSource(std::move(people));
    kit::AddressBook::setReader(book);
    kit::Permissions::setStatus(kit::Permissions::Kind::AddressBook, kit::Permissions::Status::Authorized);
}

}  // namespace tovik::test
