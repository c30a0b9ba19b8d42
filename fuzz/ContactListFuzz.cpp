// Feeds arbitrary bytes as a contact list document, the way the client meets one:
// the first byte picks the edition and the source, the rest is the text. As the
// stored form, the text is the document; as a sign-in reply, the reply's
// "buddy_list" (a text or an object) is the document, with its "my_channel_list" and
// "moderator" lists. The list loaded into already held content must keep it when the
// document is no object, its stored text must be the dump of the document it stands
// for, and the stored form it then writes must read back to itself.
#include "FuzzSupport.h"

#include "contacts/ContactList.h"
#include "foundation/JsonHelper.h"
#include "foundation/Version.h"
#include "kit/clock/Clock.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using namespace tovik;
using nlohmann::json;

// What the list holds before each load: a user in a group, a channel, side lists.
const json& heldDocument() {
    static const json document = json::parse(R"({
        "contact_list": [
            {"name": "ann", "full_name": "Ann", "latitude": 1.5, "tags": [{"name": "friends"}]},
            {"name": "news", "channel": true, "connected": false, "passhash": "h"}
        ],
        "ignore_list": [{"name": "troll"}],
        "muted_list": ["noisy"],
        "invite_list": [{"channelname": "club", "invitedby": "ann", "ts": 1700000000}],
        "clts": 1700000000
    })");
    return document;
}

struct Load {
    json document;
    json channels;
    json moderating;
};

Load loadOf(bool signIn, bool mesh, const std::string& text) {
    auto parsed = JsonHelper::JSONValue(text);
    if (!signIn) return {parsed.value_or(json()), json(), json()};
    Load load;
    if (!parsed || !parsed->is_object()) return load;
    if (auto found = parsed->find("buddy_list"); found != parsed->end()) {
        if (found->is_string())
            load.document = JsonHelper::JSONValue(found->get<std::string>()).value_or(json());
        else
            load.document = json{{"buddy_list", *found}};
    }
    if (!mesh) {
        load.channels = parsed->value("my_channel_list", json());
        load.moderating = parsed->value("moderator", json());
    }
    return load;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    kit::Clock::useManualTime(1700000100);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool mesh = (data[0] & 1) != 0;
    const bool signIn = (data[0] & 2) != 0;
    const Load load = loadOf(signIn, mesh, fuzz::textOf(data + 1, size - 1));
    Version::setMesh(mesh);

    ContactList list;
    list.loadContacts(heldDocument(), json(), json());
    const json held = list.toJSON();
    list.loadContacts(load.document, load.channels, load.moderating);
    const bool isObject = load.document.is_object() &&
                          (!load.document.contains("buddy_list") || load.document["buddy_list"].is_object());
    fuzz::require(list.loadFailed() == !isObject);
    if (!isObject && load.channels.is_null()) fuzz::require(list.toJSON() == held);
    const std::string written = list.toJSONText();
    fuzz::require(written == json::parse(written).dump());
    if (mesh || !isObject) return 0;

    // The consumer edition saves what it loaded; that must read back to itself.
    const json stored = list.toJSON();
    const auto text = JsonHelper::JSONRepresentation(stored);
    fuzz::require(text.has_value());
    ContactList reloaded;
    reloaded.loadContacts(*JsonHelper::JSONValue(*text), json(), json());
    fuzz::require(reloaded.toJSON() == stored);
    return 0;
}
