#include "testnet/SmartSupernode.h"

#include "foundation/JsonHelper.h"
#include "foundation/Text.h"
#include "kit/clock/Clock.h"
#include "requests/NetworkSmartSupernodeApi.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"
#include "testnet/SubscribeAnswerer.h"

#include <algorithm>

namespace tovik::testnet {
namespace {

using Json = nlohmann::json;
using P = TovikProtocol;

std::string invalid() { return P::getErrorMessage(P::errorInvalid()); }
std::string notFound() { return P::getErrorMessage(P::notFound()); }

bool isName(const Json& value) { return value.is_string() && !value.get<std::string>().empty(); }

bool isNameArray(const Json& value) {
    return value.is_array() && !value.empty() && std::all_of(value.begin(), value.end(), isName);
}

bool flagAt(const Json& body, const std::string& key) {
    auto found = body.find(key);
    return found != body.end() && found->is_boolean() && found->get<bool>();
}

bool has(const Json& body, const std::string& key, bool (*check)(const Json&)) {
    auto found = body.find(key);
    return found != body.end() && check(*found);
}

bool containsName(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return text::equalsIgnoreCase(n, name); });
}

// Whether an edit command carries the keys its kind needs.
bool isWellFormedEdit(const std::string& command, const Json& body) {
    if (command == P::editMutedList()) return has(body, P::mute(), isNameArray) || has(body, P::unMute(), isNameArray);
    if (command == P::blockContact() || command == P::declineContact())
        return has(body, P::name(), isName) || has(body, P::name(), isNameArray);
    if (command == P::unBlockContact()) return has(body, P::name(), isNameArray);
    if (!has(body, P::name(), isName)) return false;
    if (command == P::editBuddyList()) {
        const std::string item = JsonHelper::stringForKey(body, P::item()).value_or("");
        return (item == P::user() || item == P::channel()) && body.contains(P::value()) && body[P::value()].is_object();
    }
    if (command == P::editList())
        return (body.contains(P::add()) && body[P::add()].is_array()) ||
               (body.contains(P::remove()) && body[P::remove()].is_array());
    return true;
}

void addParticipants(ConversationRecord& record, const Json& users) {
    for (const auto& user : users)
        if (!containsName(record.participants, user.get<std::string>()))
            record.participants.push_back(user.get<std::string>());
}

bool isConversationCommand(const std::string& command) {
    return command == P::createConversation() || command == P::addToConversation() ||
           command == P::renameConversation() || command == P::leaveConversation();
}

}  // namespace

void SmartSupernode::attachTo(Supernode& supernode) {
    {
        std::lock_guard lock(mutex_);
        supernode_ = &supernode;
    }
    supernode.addRequestAnswerer([this](const ReceivedRequest& request) { return answer(request); });
}

std::optional<std::vector<std::vector<uint8_t>>> SmartSupernode::answer(const ReceivedRequest& request) {
    if (!request.to.empty()) return std::nullopt;  // meant for a peer
    const Json body = Json::parse(request.body, nullptr, false);
    if (!body.is_object()) return std::nullopt;
    const std::string command = JsonHelper::stringForKey(body, P::command()).value_or("");
    ProtocolParser header;
    header.write(request.packet, 0, static_cast<int64_t>(request.packet.size()));
    // The client resends a request until it hears back: a repeat gets the first
    // answer again and changes nothing.
    const auto key = std::make_pair(request.connectionId, request.confirmationId);
    std::optional<std::string> reply;
    {
        std::lock_guard lock(mutex_);
        if (auto seen = answered_.find(key); seen != answered_.end()) reply = seen->second;
    }
    const bool repeat = reply.has_value();
    if (!reply) reply = answerBody(command, body, header.username());
    if (!reply) return std::nullopt;
    {
        std::lock_guard lock(mutex_);
        answered_.emplace(key, *reply);
    }
    std::vector<std::vector<uint8_t>> packets{Supernode::replyTo(request, *reply)};
    if (!repeat && *reply == P::getSuccessMessage() && NetworkSmartSupernodeApi::verifyCommand(command)) {
        if (auto push = pushAfter(body)) {
            Supernode* supernode = nullptr;
            {
                std::lock_guard lock(mutex_);
                supernode = supernode_;
            }
            if (push->forEveryClient && supernode)
                supernode->sendToOtherPipesOf(header.username(), push->packet, request.connection);
            packets.push_back(std::move(push->packet));
        }
    }
    return packets;
}

std::optional<std::string> SmartSupernode::answerBody(const std::string& command, const Json& body,
                                                      const std::string& sender) {
    std::lock_guard lock(mutex_);
    const bool known = command == P::offlineGet() || command == P::checkUser() || command == P::rep() ||
                       isConversationCommand(command) || NetworkSmartSupernodeApi::verifyCommand(command);
    if (!known) return std::nullopt;
    if (auto scripted = nextReplies_.find(command); scripted != nextReplies_.end()) {
        std::string reply = std::move(scripted->second);
        nextReplies_.erase(scripted);
        return reply;
    }
    if (command == P::offlineGet()) {
        ++offlineGets_;
        return P::getSuccessMessage();
    }
    if (command == P::checkUser()) return checkUser(body);
    if (command == P::rep()) return reputation(body, sender);
    if (isConversationCommand(command)) return conversationCommand(command, body, sender);
    return edit(body);
}

std::string SmartSupernode::checkUser(const Json& body) const {
    if (!has(body, P::userName(), isName)) return P::getErrorMessage(P::errorInvalidUsername());
    const std::string name = JsonHelper::stringForKey(body, P::userName()).value_or("");
    return containsName(users_, name) ? P::getSuccessMessage() : notFound();
}

std::string SmartSupernode::reputation(const Json& body, const std::string& sender) const {
    const std::string channel = JsonHelper::stringForKey(body, P::channel()).value_or("");
    const std::string action = JsonHelper::stringForKey(body, P::action()).value_or("");
    if (action == P::rep()) return topUsers(channel, body);
    if (action != P::rank()) return invalid();
    const Json asked = body.contains(P::users()) ? body.at(P::users()) : Json::array({sender});
    if (!isNameArray(asked)) return invalid();
    const bool sixMonths = flagAt(body, P::sixMonths());
    const bool chart = flagAt(body, P::chart());
    Json data = Json::array();
    const auto figures = reputation_.find(channel);
    for (const auto& name : asked) {
        if (figures == reputation_.end()) break;
        for (const auto& [user, reputation] : figures->second) {
            if (!text::equalsIgnoreCase(user, name.get<std::string>())) continue;
            Json row{{P::to(), user}, {P::rep(), reputation.rep}};
            if (reputation.rank) row[P::rank()] = *reputation.rank;
            if (sixMonths) {
                row[P::rep6m()] = reputation.rep6m;
                if (reputation.rank6m) row[P::rank6m()] = *reputation.rank6m;
            }
            if (chart) row[P::chart()] = chartAddress(channel, user);
            data.push_back(std::move(row));
            break;
        }
    }
    return Json{{P::data(), data}}.dump();
}

std::string SmartSupernode::topUsers(const std::string& channel, const Json& body) const {
    int64_t perPage = kMaxTopUsers;
    if (body.contains(P::perPage()) && body[P::perPage()].is_number_integer())
        perPage = std::clamp<int64_t>(body[P::perPage()].get<int64_t>(), 1, kMaxTopUsers);
    auto rows = reputation_.count(channel) ? reputation_.at(channel) : decltype(reputation_)::mapped_type{};
    // Ranked users first, by rank; then the unranked ones as they were set.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        if (!a.second.rank || !b.second.rank) return a.second.rank.has_value() && !b.second.rank.has_value();
        return *a.second.rank < *b.second.rank;
    });
    Json data = Json::array();
    for (const auto& [user, reputation] : rows) {
        if (static_cast<int64_t>(data.size()) == perPage) break;
        Json row{{P::to(), user}, {P::rep(), reputation.rep}};
        if (reputation.rank) row[P::rank()] = *reputation.rank;
        data.push_back(std::move(row));
    }
    return Json{{P::data(), data}}.dump();
}

std::string SmartSupernode::conversationCommand(const std::string& command, const Json& body,
                                                const std::string& sender) {
    if (sender.empty()) return invalid();
    auto raiseTimestamp = [this] {
        conversationsTimestamp_ = std::max(conversationsTimestamp_ + 1, static_cast<int64_t>(kit::Clock::now()));
    };
    if (command == P::createConversation()) {
        if (!has(body, P::users(), isNameArray)) return invalid();
        ConversationRecord record{"c##" + std::to_string(++conversationsMade_), "", {sender}};
        addParticipants(record, body.at(P::users()));
        raiseTimestamp();
        conversations_[record.id] = record;
        return conversationReply(record).dump();
    }
    const auto found = conversations_.find(JsonHelper::stringForKey(body, P::conversationId()).value_or(""));
    if (found == conversations_.end() || !containsName(found->second.participants, sender)) return notFound();
    auto& record = found->second;
    if (command == P::addToConversation()) {
        if (!has(body, P::users(), isNameArray)) return invalid();
        addParticipants(record, body.at(P::users()));
    } else if (command == P::renameConversation()) {
        if (!body.contains(P::conversationName()) || !body[P::conversationName()].is_string()) return invalid();
        record.name = body[P::conversationName()].get<std::string>();
    } else {
        std::erase_if(record.participants, [&](const std::string& n) { return text::equalsIgnoreCase(n, sender); });
    }
    raiseTimestamp();
    const Json reply = conversationReply(record);
    if (record.participants.empty()) conversations_.erase(found);
    return reply.dump();
}

SmartSupernode::Json SmartSupernode::conversationReply(const ConversationRecord& record) const {
    return Json{{P::conversationId(), record.id},
                {P::conversationsTimestamp(), conversationsTimestamp_},
                {P::conversationName(), record.name},
                {P::participants(), record.participants},
                {P::usersCount(), record.participants.size()}};
}

std::string SmartSupernode::edit(const Json& body) {
    if (!isWellFormedEdit(JsonHelper::stringForKey(body, P::command()).value_or(""), body)) return invalid();
    edits_.push_back(body);
    return P::getSuccessMessage();
}

std::optional<SmartSupernode::Push> SmartSupernode::pushAfter(const Json& body) {
    std::lock_guard lock(mutex_);
    if (!echoSigner_) return std::nullopt;
    const std::string command = JsonHelper::stringForKey(body, P::command()).value_or("");
    Json pushed;
    bool echo = true;
    if (auto undo = std::find(rollBackNext_.begin(), rollBackNext_.end(), command); undo != rollBackNext_.end()) {
        rollBackNext_.erase(undo);
        pushed = {{P::command(), P::rollback()}, {"data", body}};
        echo = false;
    } else {
        pushed = body;
        pushed[P::contactListTimestamp()] = ++clts_;
    }
    // A push carries a connection id of its own, as every packet the client takes in.
    return Push{SubscribeAnswerer::signedPacket(echoSigner_.get(), supernodeName_, "echo-" + std::to_string(clts_), "",
                                                pushed.dump()),
                echo};
}

void SmartSupernode::setEchoSigner(std::shared_ptr<const RsaKeyPairImpl> signer, std::string supernodeName) {
    std::lock_guard lock(mutex_);
    echoSigner_ = std::move(signer);
    supernodeName_ = std::move(supernodeName);
}

void SmartSupernode::rollBackNext(const std::string& command) {
    std::lock_guard lock(mutex_);
    rollBackNext_.push_back(command);
}

int64_t SmartSupernode::contactListTimestamp() const {
    std::lock_guard lock(mutex_);
    return clts_;
}

void SmartSupernode::addUser(const std::string& name) {
    std::lock_guard lock(mutex_);
    users_.push_back(name);
}

void SmartSupernode::setReputation(const std::string& channel, const std::string& user, Reputation figures) {
    std::lock_guard lock(mutex_);
    auto& rows = reputation_[channel];
    auto same = std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row.first == user; });
    if (same != rows.end()) same->second = figures;
    else rows.emplace_back(user, figures);
}

std::optional<Reputation> SmartSupernode::reputationOf(const std::string& channel, const std::string& user) const {
    std::lock_guard lock(mutex_);
    const auto rows = reputation_.find(channel);
    if (rows == reputation_.end()) return std::nullopt;
    const auto row = std::find_if(rows->second.begin(), rows->second.end(),
                                  [&](const auto& entry) { return entry.first == user; });
    if (row == rows->second.end()) return std::nullopt;
    return row->second;
}

void SmartSupernode::setNextReply(const std::string& command, std::string body) {
    std::lock_guard lock(mutex_);
    nextReplies_[command] = std::move(body);
}

std::string SmartSupernode::chartAddress(const std::string& channel, const std::string& user) const {
    const auto escaped = [](const std::string& name) { return text::urlEncodeUsingEncoding(name).value_or(""); };
    std::lock_guard lock(chartHostMutex_);
    return "http://" + chartHost_ + "/chart/" + (channel.empty() ? std::string("all") : escaped(channel)) + "/" +
           escaped(user) + ".png";
}

void SmartSupernode::setChartHost(std::string authority) {
    std::lock_guard lock(chartHostMutex_);
    chartHost_ = std::move(authority);
}

int64_t SmartSupernode::offlineGets() const {
    std::lock_guard lock(mutex_);
    return offlineGets_;
}

std::vector<nlohmann::json> SmartSupernode::edits() const {
    std::lock_guard lock(mutex_);
    return edits_;
}

std::optional<ConversationRecord> SmartSupernode::conversation(const std::string& id) const {
    std::lock_guard lock(mutex_);
    auto found = conversations_.find(id);
    if (found == conversations_.end()) return std::nullopt;
    return found->second;
}

int64_t SmartSupernode::conversationsTimestamp() const {
    std::lock_guard lock(mutex_);
    return conversationsTimestamp_;
}

}  // namespace tovik::testnet
