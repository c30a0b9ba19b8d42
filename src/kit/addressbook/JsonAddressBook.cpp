/*
 * Turns JSON text into one sorted list of people per source and answers those lists by index. All
 * checking and sorting happens in parse(), so a later read is only a copy and carries no error.
 * Inside the root object, values of the wrong kind are passed over instead of failing the whole
 * text.
 */
#include "kit/addressbook/JsonAddressBook.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tovik::kit {
namespace {

using nlohmann::json;

std::optional<std::string> textAt(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

const json& listAt(const json& object, const char* key) {
    // The fallback is static because the function returns a reference that the callers' loops
    // still use after it has returned.
    static const json empty = json::array();
    const auto found = object.find(key);
    return found != object.end() && found->is_array() ? *found : empty;
}

AddressBookPerson personOf(const json& object) {
    AddressBookPerson person;
    person.firstName = textAt(object, "firstName");
    person.lastName = textAt(object, "lastName");
    for (const auto& email : listAt(object, "emails")) {
        if (email.is_string()) person.emails.push_back(email.get<std::string>());
    }
    for (const auto& phone : listAt(object, "phones")) {
        if (!phone.is_object()) continue;
        if (auto value = textAt(phone, "value")) person.phones.push_back({textAt(phone, "label"), std::move(*value)});
    }
    return person;
}

}  // namespace

std::optional<JsonAddressBook> JsonAddressBook::parse(std::string_view text) {
    // With exceptions switched off, malformed text gives a discarded value, which is no object and
    // so ends in nullopt below.
    const auto root = json::parse(text, nullptr, false);
    if (!root.is_object()) return std::nullopt;
    JsonAddressBook book;
    const auto order = root.find("nameOrder");
    // An integer other than 0 counts as 1, so 7 gives 1; a missing or non-integer order keeps the
    // default.
    if (order != root.end() && order->is_number_integer()) book.nameOrder_ = order->get<int64_t>() == 0 ? 0 : 1;
    for (const auto& source : listAt(root, "sources")) {
        std::vector<AddressBookPerson> people;
        if (source.is_object()) {
            for (const auto& person : listAt(source, "people")) {
                if (person.is_object()) people.push_back(personOf(person));
            }
        }
        std::stable_sort(people.begin(), people.end(), [](const AddressBookPerson& a, const AddressBookPerson& b) {
            return a.lastName.value_or("") < b.lastName.value_or("");
        });
        // A source that is no object still adds an empty list, so indexes match the positions in
        // the file.
        book.sources_.push_back(std::move(people));
    }
    return book;
}

AddressBookPeople JsonAddressBook::peopleInSource(int source) {
    if (source < 0 || source >= sourceCount()) return {};
    return {sources_[source], std::nullopt};
}

}  // namespace tovik::kit
