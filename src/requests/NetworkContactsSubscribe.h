#pragma once

#include "foundation/Vector.h"
#include "requests/NetworkContactSubscribe.h"

#include <string>
#include <vector>

namespace tovik {

// Subscribes many contacts and the ignore list in parts of bounded size. Each part
// is written as text in a fixed order, without blanks: {"command":"subscribe",
// ["keep_existing":true,]["final_part":true (last part),]"users":[...],
// "awaiting_auth":[...],"channels":[...],"ignore_list":[...]}, a list that ends
// half way through a part followed in the same part by the next one. A part holds
// entries while its text and the next entry's unquoted length stay within
// TovikProtocol::maxCommandSize() UTF-16 units; an entry longer than that goes
// alone into a part. Subclasses build their own parts with the same splitting.
class NetworkContactsSubscribe : public NetworkContactSubscribe {
public:
    using Contacts = Queue<std::shared_ptr<Contact>>;
    using Names = Vector<std::string>;

    // YES: every contact of the hub's list and its ignore list, without users
    // awaiting authorization; NO: the ignore list alone.
    NetworkContactsSubscribe(std::shared_ptr<RequestClient> client, bool subscribeForAll);
    // The given contacts, users awaiting authorization included, keeping the
    // supernode's other subscriptions.
    NetworkContactsSubscribe(std::shared_ptr<RequestClient> client, const std::shared_ptr<Contacts>& contacts);
    // Authorized users, users awaiting authorization when includeUnauthorized,
    // enabled channels (not the local "c##" ones; each turns to connecting) and the
    // ignored names. keepExisting adds "keep_existing" to every part, so that the
    // supernode keeps the subscriptions the parts do not name.
    NetworkContactsSubscribe(std::shared_ptr<RequestClient> client, const std::shared_ptr<Contacts>& contacts,
                             const std::shared_ptr<Names>& ignores, bool keepExisting, bool includeUnauthorized);

    // Appends the entries under arrayName to the part texts. firstArray tells, and
    // is kept telling, whether the last part has no array yet; quote writes each
    // entry as a JSON string, otherwise entries are written as they are.
    static void addContactsToSubscribe(const std::vector<std::string>& entries, const std::string& arrayName,
                                       bool& firstArray, std::vector<std::string>& subcommands, bool quote);
    // One command per part text (a trailing empty part dropped); "final_part" on the
    // last when includeFinalPart, "keep_existing" on each when keepExisting. Nil for
    // no part texts.
    static std::shared_ptr<Commands> createCommands(const std::string& command, std::vector<std::string> subcommands,
                                                    bool includeFinalPart, bool keepExisting = false);

protected:
    // No parts yet: the subclass builds them and calls startCommands().
    explicit NetworkContactsSubscribe(std::shared_ptr<RequestClient> client);
    // The names split into parts under arrayName, each part with "keep_existing";
    // nil for no names.
    static std::shared_ptr<Commands> namePartsKeepingExisting(const std::shared_ptr<Names>& names,
                                                              const std::string& arrayName, bool includeFinalPart);
    // One command with "keep_existing" and the name as a plain string under key;
    // none for an empty name.
    static std::shared_ptr<Commands> singleNameKeepingExisting(const std::string& name, const std::string& key,
                                                               bool finalPart);
};

}  // namespace tovik
