#include "control/ContactControl.h"

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "contacts/User.h"
#include "control/ControlSessionOps.h"
#include "foundation/StringHelper.h"
#include "hub/TovikClient.h"
#include "operations/ChannelMuting.h"

namespace tovik {

namespace {

using Reader = ControlLineReader;

// The longest mute the control asks for: a year.
constexpr double kLongestMuteSeconds = 365 * 24 * 3600;

// A non-empty text under the key, or a failed reply.
std::optional<std::string> nameIn(const nlohmann::json& request, const char* key,
                                  const std::shared_ptr<ControlReply>& reply) {
    auto name = Reader::text(request, key);
    if (name && !name->empty()) return name;
    reply->fail(std::string("\"") + key + "\" must be a text, not empty");
    return std::nullopt;
}

}  // namespace

ContactControl::ContactControl(std::shared_ptr<TovikClient> hub, ControlLineReader& reader) : hub_(std::move(hub)) {
    const auto forUser = [this](void (*act)(TovikClient&, const std::string&)) {
        return [this, act](const nlohmann::json& request, const Reply& reply) {
            if (const auto name = nameIn(request, "username", reply)) {
                act(*hub_, *name);
                reply->succeed();
            }
        };
    };
    const auto forChannel = [this](void (*act)(TovikClient&, const std::string&)) {
        return [this, act](const nlohmann::json& request, const Reply& reply) {
            if (const auto name = nameIn(request, "channel", reply)) {
                act(*hub_, *name);
                reply->succeed();
            }
        };
    };
    // Those that only the service can carry out are refused while signed out; a
    // removal and a leave also change the list kept here, so they run then too.
    const auto online = [this](ControlLineReader::Op op) { return signedInOnly(hub_, std::move(op)); };
    reader.addOp("add",
                 online(forUser([](TovikClient& hub, const std::string& name) { hub.addContact(name, false); })));
    reader.addOp("block", online(forUser(
                              [](TovikClient& hub, const std::string& name) { hub.declineContactRequest(name, true); })));
    reader.addOp("unblock",
                 online(forUser([](TovikClient& hub, const std::string& name) { hub.unblockContacts({name}); })));
    reader.addOp("remove", [this](const auto& request, const auto& reply) { remove(request, reply); });
    reader.addOp("channeladd",
                 online([this](const auto& request, const auto& reply) { addChannel(request, reply); }));
    reader.addOp("channelconnect",
                 online(forChannel([](TovikClient& hub, const std::string& name) { hub.connectChannel(name); })));
    reader.addOp("channeldisconnect",
                 online(forChannel([](TovikClient& hub, const std::string& name) { hub.disconnectChannel(name); })));
    reader.addOp("channelsearch", online([this](const auto& request, const auto& reply) {
                     const auto text = Reader::text(request, "text");
                     if (!text) return reply->fail("\"text\" must be a text");
                     hub_->searchChannelEx(*text);
                     reply->succeed();
                 }));
    reader.addOp("channelmute",
                 online([this](const auto& request, const auto& reply) { muteInChannel(request, reply); }));
    reader.addOp("conversationcreate",
                 online([this](const auto& request, const auto& reply) { createConversation(request, reply); }));
    reader.addOp("conversationrename",
                 online([this](const auto& request, const auto& reply) { renameConversation(request, reply); }));
    reader.addOp("conversationleave",
                 [this](const auto& request, const auto& reply) { leaveConversation(request, reply); });
}

void ContactControl::remove(const nlohmann::json& request, const Reply& reply) {
    const bool channel = request.contains("channel");
    const auto name = nameIn(request, channel ? "channel" : "username", reply);
    if (!name) return;
    const auto list = hub_->getContactList();
    const auto contact =
        list ? (channel ? std::shared_ptr<Contact>(list->getChannel(*name)) : list->getUser(*name)) : nullptr;
    if (!contact) return reply->fail("\"" + *name + "\" is not in the contact list");
    hub_->removeContact(contact, false);
    reply->succeed();
}

void ContactControl::addChannel(const nlohmann::json& request, const Reply& reply) {
    const auto name = nameIn(request, "channel", reply);
    if (!name) return;
    if (request.contains("password")) {
        const auto password = Reader::text(request, "password");
        if (!password || password->empty()) return reply->fail("\"password\" must be a text, not empty");
        hub_->addChannel(*name, StringHelper::md5hex(*password));
    } else {
        hub_->addChannel(*name);
    }
    reply->succeed();
}

void ContactControl::muteInChannel(const nlohmann::json& request, const Reply& reply) {
    const auto name = nameIn(request, "channel", reply);
    if (!name) return;
    const auto user = nameIn(request, "username", reply);
    if (!user) return;
    double duration = -1;
    if (request.contains("duration")) {
        const auto seconds = Reader::number(request, "duration");
        if (!seconds || !(*seconds >= 1 && *seconds <= kLongestMuteSeconds))
            return reply->fail("\"duration\" must be 1 to 31536000 seconds");
        duration = *seconds;
    }
    const auto list = hub_->getContactList();
    const auto channel = list ? list->getChannel(*name) : nullptr;
    if (!channel) return reply->fail("\"" + *name + "\" is not a listed channel");
    muteChannelUser(*hub_, *channel, *user, duration);
    reply->succeed();
}

void ContactControl::createConversation(const nlohmann::json& request, const Reply& reply) {
    const auto users = request.find("users");
    std::vector<std::string> names;
    if (users != request.end() && users->is_array())
        for (const auto& user : *users)
            if (user.is_string() && !user.get<std::string>().empty()) names.push_back(user.get<std::string>());
    if (names.empty() || names.size() != users->size())
        return reply->fail("\"users\" must be an array of user names, not empty");
    hub_->createConversation(names);
    reply->succeed();
}

void ContactControl::renameConversation(const nlohmann::json& request, const Reply& reply) {
    const auto id = nameIn(request, "conversation", reply);
    if (!id) return;
    const auto name = Reader::text(request, "name");
    if (!name) return reply->fail("\"name\" must be a text");
    const auto list = hub_->getContactList();
    const auto conversation = list ? std::dynamic_pointer_cast<Conversation>(list->getConversation(*id)) : nullptr;
    if (!conversation) return reply->fail("\"" + *id + "\" is not a listed conversation");
    hub_->renameConversation(conversation, *name);
    reply->succeed();
}

void ContactControl::leaveConversation(const nlohmann::json& request, const Reply& reply) {
    const auto id = nameIn(request, "conversation", reply);
    if (!id) return;
    const auto list = hub_->getContactList();
    const auto conversation = list ? std::dynamic_pointer_cast<Conversation>(list->getConversation(*id)) : nullptr;
    if (!conversation) return reply->fail("\"" + *id + "\" is not a listed conversation");
    hub_->leaveConversation(conversation);
    reply->succeed();
}

}  // namespace tovik
