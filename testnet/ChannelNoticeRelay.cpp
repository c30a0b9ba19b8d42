// A channel's location passing a member's text alert or picture notice on to the
// other members as the channel's own, naming the member as its author, as the
// service's channel does.
#include "testnet/ChannelLocation.h"

#include "foundation/Text.h"
#include "wire/TovikProtocol.h"

#include <algorithm>

namespace tovik::testnet {

namespace {

using P = TovikProtocol;

constexpr const char* kChannelAlert = "channel_alert";

}  // namespace

bool ChannelLocation::isNoticeWord(const std::string& command) {
    return command == kChannelAlert || command == P::image();
}

std::vector<uint8_t> ChannelLocation::passOnNotice(const ReceivedRequest& request,
                                                   const std::string& command,
                                                   const nlohmann::json& body) {
    Members lookup;
    nlohmann::json pictureReply;
    {
        std::lock_guard lock(scriptMutex_);
        lookup = members_;
        pictureReply = pictureReply_;
    }
    const auto members = lookup();
    const auto isSender = [&](const Member& member) { return text::equalsIgnoreCase(member.username, request.sender); };
    const auto sender = std::find_if(members.begin(), members.end(), isSender);
    if (sender == members.end()) return reply(request, P::getErrorMessage(P::errorAuthorise()));
    nlohmann::json passed = body;
    passed.erase(P::to());
    passed[P::messageAuthor()] = sender->username;
    passed["role"] = sender->roles;
    // An alert names the channel; a picture notice is only marked as the channel's,
    // and carries the vote id the channel gives the sender, so that members rate it.
    if (command == kChannelAlert) {
        passed[P::channel()] = username();
    } else {
        passed[P::channel()] = true;
        if (const auto vid = pictureReply.find(P::vid()); vid != pictureReply.end()) passed[P::vid()] = *vid;
    }
    int recipients = 0;
    for (const auto& member : members) {
        if (isSender(member)) continue;
        sendCommand(member.host, member.port, passed, "cn-" + request.connectionId + "-" + member.username);
        ++recipients;
    }
    if (command != kChannelAlert) return reply(request, pictureReply.dump());
    return reply(request, nlohmann::json{{"status", "success"}, {"recipients", recipients}}.dump());
}

}  // namespace tovik::testnet
