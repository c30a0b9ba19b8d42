#pragma once

#include "kit/addressbook/AddressBook.h"

#include <optional>
#include <string_view>

namespace tovik::kit {

// The address book kept as JSON text:
//   {"nameOrder": 0 or 1, "sources": [{"people": [{"firstName": "Ann",
//    "lastName": "Lee", "emails": ["ann@x.org"],
//    "phones": [{"label": "_$!<Mobile>!$_", "value": "+1 555"}]}]}]}
// Every field may be missing; values of another kind count as missing. Each
// source's people are answered sorted by last name.
class JsonAddressBook : public AddressBookReader {
public:
    // nullopt when the text is no JSON dictionary.
    static std::optional<JsonAddressBook> parse(std::string_view text);

    int nameDisplayOrder() override { return nameOrder_; }
    int sourceCount() override { return static_cast<int>(sources_.size()); }
    AddressBookPeople peopleInSource(int source) override;

private:
    int nameOrder_ = 1;
    std::vector<std::vector<AddressBookPerson>> sources_;
};

}  // namespace tovik::kit
