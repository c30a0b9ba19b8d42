// A channel's location passing a member's text alert or picture notice on to the
// other members as the channel's own, naming the member as its author, as the
// service's channel does.
#include "testnet/ChannelLocation.h"

#include "foundation/Text.h"
#include "kit/clock/Clock.h"
#include "wire/TovikProtocol.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace tovik::testnet {

namespace {

using P = TovikProtocol;

constexpr const char* kChannelAlert = "channel_alert";

// The service stamps each channel alert with its "ts", the seconds since 1970, which
// the members keep as the alert's id: rising, so that two alerts within one second
// are not taken for one.
int64_t nextAlertStamp() {
    static std::mutex mutex;
    static int64_t last = 0;
    std::lock_guard lock(mutex);
    last = std::max(last + 1, static_cast<int64_t>(std::floor(kit::Clock::now())));
    return last;
}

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
        passed[P::ts()] = nextAlertStamp();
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
