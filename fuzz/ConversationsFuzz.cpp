// Feeds arbitrary bytes as the stored conversations text: its "conversations" array
// is loaded with its "cts" as the version, then loaded again over the held objects
// with itself as the cached list (a sign-in's merge). The document the list then
// writes must read back to itself.
#include "FuzzSupport.h"

#include "contacts/ContactList.h"
#include "contacts/ProfileJsonValues.h"
#include "foundation/JsonHelper.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace tovik;
using nlohmann::json;

int32_t versionOf(const json& document) {
    return static_cast<int32_t>(profile_json::integerForKey(document, "cts", 0));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto document = JsonHelper::JSONValue(fuzz::bytesOf(data, size));
    if (!document || !document->is_object()) return 0;
    const json conversations = document->value("conversations", json());
    ContactList list;
    list.loadConversations(conversations, versionOf(*document), json());
    list.loadConversations(conversations, versionOf(*document), conversations);

    const json stored = list.conversationsToJSON();
    const auto text = JsonHelper::JSONRepresentation(stored);
    fuzz::require(text.has_value());
    const json reread = *JsonHelper::JSONValue(*text);
    ContactList reloaded;
    reloaded.loadConversations(reread["conversations"], versionOf(reread), json());
    fuzz::require(reloaded.conversationsToJSON() == stored);
    return 0;
}
