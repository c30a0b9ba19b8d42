#include "requests/NetworkGetUserRepRank.h"

#include "contacts/Contact.h"
#include "foundation/Constants.h"
#include "foundation/JsonHelper.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"

namespace tovik {
namespace {

std::vector<uint8_t> bytesOf(const nlohmann::json& body) { return JsonHelper::JSONData(body).value_or(std::vector<uint8_t>{}); }

bool given(const std::optional<std::string>& text) { return text && !text->empty(); }

// The integer under the key; the fallback when the key is missing or not a number.
int64_t integerOr(const nlohmann::json& row, const std::string& key, int64_t fallback) {
    if (!row.contains(key)) return fallback;
    return JsonHelper::integerForKey(row, key, fallback);
}

}  // namespace

NetworkGetUserRepRank::NetworkGetUserRepRank(std::shared_ptr<RequestClient> client,
                                             const std::optional<std::string>& channel)
    : NetworkDialogueSupernodeOverTcp(std::move(client)), arrayTopUsers_(Rows{}) {
    rrDetails_->channel = channel;
    setNetworkData(generateMessageTopUsers(channel));
}

NetworkGetUserRepRank::NetworkGetUserRepRank(std::shared_ptr<RequestClient> client,
                                             const std::optional<std::string>& user,
                                             const std::optional<std::string>& channel, bool history)
    : NetworkDialogueSupernodeOverTcp(std::move(client)) {
    rrDetails_->user = user;
    rrDetails_->channel = channel;
    setNetworkData(generateMessageReputation(user, channel, history));
}

std::vector<uint8_t> NetworkGetUserRepRank::generateMessageTopUsers(const std::optional<std::string>& channel) {
    nlohmann::json body{{TovikProtocol::command(), TovikProtocol::rep()},
                        {TovikProtocol::action(), TovikProtocol::rep()},
                        {TovikProtocol::perPage(), 100}};
    if (given(channel)) body[TovikProtocol::channel()] = *channel;
    return bytesOf(body);
}

std::vector<uint8_t> NetworkGetUserRepRank::generateMessageReputation(const std::optional<std::string>& user,
                                                                      const std::optional<std::string>& channel,
                                                                      bool history) {
    nlohmann::json body{{TovikProtocol::command(), TovikProtocol::rep()},
                        {TovikProtocol::action(), TovikProtocol::rank()},
                        {TovikProtocol::sixMonths(), true}};
    if (given(user)) body[TovikProtocol::users()] = nlohmann::json::array({*user});
    if (given(channel)) body[TovikProtocol::channel()] = *channel;
    if (history) body[TovikProtocol::chart()] = true;
    return bytesOf(body);
}

std::shared_ptr<RepRankDetails> NetworkGetUserRepRank::parseUser(const nlohmann::json& row) {
    if (!row.is_object()) return nullptr;
    const auto name = JsonHelper::stringForKey(row, TovikProtocol::to());
    if (!given(name)) return nullptr;
    const int64_t rep = integerOr(row, TovikProtocol::rep(), -1);
    if (rep < 0) return nullptr;
    return RepRankDetails::initWithName(name, rep, integerOr(row, TovikProtocol::rank(), -1));
}

int64_t NetworkGetUserRepRank::getTimeout() const { return Constants::reputationTimeout(); }

bool NetworkGetUserRepRank::onReadComplete(const std::shared_ptr<Context>& context) {
    if (!NetworkDialogueSupernodeOverTcp::onReadComplete(context)) return false;
    const auto reply = context->parser()->getJson();
    const auto data = reply ? JsonHelper::arrayForKey(*reply, TovikProtocol::data()) : std::nullopt;
    bool topUsers;
    {
        std::lock_guard lock(rowsMutex_);
        topUsers = arrayTopUsers_.has_value();
    }
    return topUsers ? onReadCompleteTopUsers(data) : onReadCompleteRepRank(data);
}

bool NetworkGetUserRepRank::onReadCompleteTopUsers(const std::optional<nlohmann::json>& data) {
    if (!data) {
        setSuccess(false);
        return false;
    }
    Rows rows;
    for (const auto& row : *data)
        if (auto details = parseUser(row)) rows.push_back(std::move(details));
    std::lock_guard lock(rowsMutex_);
    arrayTopUsers_->insert(arrayTopUsers_->end(), rows.begin(), rows.end());
    return true;
}

bool NetworkGetUserRepRank::onReadCompleteRepRank(const std::optional<nlohmann::json>& data) {
    if (!data) {
        setSuccess(false);
        return false;
    }
    for (const auto& row : *data) {
        if (!row.is_object() || !Contact::isSameName(JsonHelper::stringForKey(row, TovikProtocol::to()), rrDetails_->user))
            continue;
        rrDetails_->repAllTime = integerOr(row, TovikProtocol::rep(), 0);
        rrDetails_->repSixMonths = integerOr(row, TovikProtocol::rep6m(), 0);
        // An answer without a rank has none: -1, as the screens read it, never rank 0.
        rrDetails_->rankAllTime = integerOr(row, TovikProtocol::rank(), -1);
        rrDetails_->rankSixMonths = integerOr(row, TovikProtocol::rank6m(), -1);
        rrDetails_->chartUrl = JsonHelper::stringForKey(row, TovikProtocol::chart(), std::nullopt);
        setSuccess(true);
        return true;
    }
    setSuccess(false);
    return true;
}

std::optional<NetworkGetUserRepRank::Rows> NetworkGetUserRepRank::arrayTopUsers() const {
    std::lock_guard lock(rowsMutex_);
    return arrayTopUsers_;
}

}  // namespace tovik
