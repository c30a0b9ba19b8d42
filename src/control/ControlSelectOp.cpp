/*
 * Holds the "select" op and two helpers that other ops share: a wrapper that refuses requests
 * while signed out, and a lookup from a request's names to a listed contact. Select itself is not
 * wrapped, so it also answers while signed out.
 */
#include "control/ControlSessionOps.h"

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "hub/TovikClient.h"

namespace tovik {

using Reader = ControlLineReader;

ControlLineReader::Op signedInOnly(std::shared_ptr<TovikClient> hub, ControlLineReader::Op op) {
    return [hub = std::move(hub), op = std::move(op)](const nlohmann::json& request,
                                                      const std::shared_ptr<ControlReply>& reply) {
        // Checked at each request rather than at registration, since the sign-in state changes
        // while the op stays registered.
        if (!hub->signedIn()) return reply->fail("not signed in: sign in first");
        op(request, reply);
    };
}

// The result has three states: nullopt means the error reply was already given and the caller must
// just return, a null pointer means that neither name was given and optional allowed it, and
// otherwise it holds the contact.
std::optional<std::shared_ptr<Contact>> listedContact(const nlohmann::json& request, const TovikClient& hub,
                                                      const std::shared_ptr<ControlReply>& reply, bool optional) {
    const auto user = Reader::text(request, "user");
    const auto channel = Reader::text(request, "channel");
    if (user && channel) {
        reply->fail("give either \"user\" or \"channel\"");
        return std::nullopt;
    }
    if (!user && !channel) {
        if (optional) return std::shared_ptr<Contact>();
        reply->fail("give either \"user\" or \"channel\"");
        return std::nullopt;
    }
    const auto list = hub.getContactList();
    const std::shared_ptr<Contact> contact =
        !list ? nullptr : user ? std::shared_ptr<Contact>(list->getUser(*user)) : list->getChannel(*channel);
    if (!contact) {
        reply->fail(user ? "no such user" : "no such channel");
        return std::nullopt;
    }
    return contact;
}

void addSelectOp(ControlLineReader& reader, const std::shared_ptr<TovikClient>& hub) {
    reader.addOp("select", [hub](const nlohmann::json& request, const std::shared_ptr<ControlReply>& reply) {
        const auto contact = listedContact(request, *hub, reply, true);
        // This tests the optional, while the next line tests the pointer inside it; a null pointer
        // leaves the selection as it is.
        if (!contact) return;
        if (*contact) hub->selectContact(*contact);
        // Read back from the hub after the selection, so the reply names the contact that is
        // really active, not the one asked for.
        const auto active = hub->activeContact();
        const auto name = active ? active->name() : std::nullopt;
        nlohmann::ordered_json answer{{"active", name ? nlohmann::ordered_json(*name) : nlohmann::ordered_json()}};
        if (const auto channel = std::dynamic_pointer_cast<Channel>(active)) {
            answer["muted"] = channel->amIMuted();
            answer["online"] = channel->isOnline();
        }
        reply->succeed(answer);
    });
}

}  // namespace tovik
