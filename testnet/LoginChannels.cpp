#include "testnet/LoginChannels.h"

#include "foundation/Text.h"
#include "kit/clock/Clock.h"
#include "wire/TovikProtocol.h"
#include "testnet/LoginBodies.h"

#include <algorithm>
#include <cctype>

namespace tovik::testnet {

namespace {

using Json = nlohmann::json;

using login_bodies::error;
using login_bodies::integerOf;
using login_bodies::textOf;

bool validName(const std::string& name) {
    if (name.empty()) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '_' || c == '-' || c == '.';
    });
}

bool listed(const std::vector<std::string>& names, const std::string& user) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return text::equalsIgnoreCase(n, user); });
}

int optionsOf(const LoginChannel& channel) {
    return (channel.passhash.empty() ? 0 : 0x1) | (channel.type == "broadcast" ? 0x2 : 0) |
           (channel.type == "protected" ? 0x4 : 0) | (channel.type == "protected+" ? 0x8 : 0);
}

}  // namespace

void LoginChannels::setCreated(Created created) { created_.set(std::move(created)); }
void LoginChannels::setUpdated(Created updated) { updated_.set(std::move(updated)); }

void LoginChannels::add(const std::string& name, LoginChannel channel) {
    std::lock_guard lock(mutex_);
    channels_[name] = std::move(channel);
}

std::optional<LoginChannel> LoginChannels::find(const std::string& name) const {
    std::lock_guard lock(mutex_);
    const auto it = channels_.find(name);
    if (it == channels_.end()) return std::nullopt;
    return it->second;
}

void LoginChannels::applyModeration(const std::string& name, const std::string& command, const Json& body,
                                    const std::string& by) {
    using P = TovikProtocol;
    const std::string user = textOf(body, "username");
    if (user.empty()) return;
    std::lock_guard lock(mutex_);
    const auto found = channels_.find(name);
    if (found == channels_.end()) return;
    auto& channel = found->second;
    const auto add = [&user](std::vector<std::string>& names) {
        if (!listed(names, user)) names.push_back(user);
    };
    const auto remove = [&user](std::vector<std::string>& names) {
        std::erase_if(names, [&user](const std::string& n) { return text::equalsIgnoreCase(n, user); });
    };
    const auto release = [&user](std::vector<Json>& entries) {
        std::erase_if(entries, [&user](const Json& e) { return text::equalsIgnoreCase(e.value("n", ""), user); });
    };
    const auto enter = [&](std::vector<Json>& entries) {
        release(entries);
        const auto until = body.find("release");
        entries.push_back({{"n", user},
                           {"m", by},
                           {"t", kit::Clock::now()},
                           {"r", until != body.end() && until->is_number() ? until->get<double>() : -1.0}});
    };
    if (command == P::addAdmin()) add(channel.admins);
    else if (command == P::removeAdmin()) remove(channel.admins);
    else if (command == P::addModerator()) add(channel.moderators);
    else if (command == P::removeModerator()) remove(channel.moderators);
    else if (command == P::addTrusted()) add(channel.trusted);
    else if (command == P::removeTrusted()) remove(channel.trusted);
    else if (command == P::channelBlock()) enter(channel.blocked);
    else if (command == P::channelUnblock()) release(channel.blocked);
    else if (command == P::channelMute()) enter(channel.muted);
    else if (command == P::channelUnMute()) release(channel.muted);
}

nlohmann::json LoginChannels::search(const std::string& part) const {
    Json found = {{"channel_list", Json::array()},        {"subscribers", Json::array()},
                  {"owner", Json::array()},               {"channel_options", Json::array()},
                  {"channel_description", Json::array()}, {"channel_online", Json::array()},
                  {"channel_thumbs", Json::array()}};
    const std::string folded = text::foldCase(part);
    std::lock_guard lock(mutex_);
    for (const auto& [name, channel] : channels_) {
        if (text::foldCase(name).find(folded) == std::string::npos) continue;
        found["channel_list"].push_back(name);
        found["subscribers"].push_back(channel.subscribers.size());
        found["owner"].push_back(channel.owner);
        found["channel_options"].push_back(optionsOf(channel));
        found["channel_description"].push_back(channel.description);
        found["channel_online"].push_back(0);
        found["channel_thumbs"].push_back("");
    }
    return found;
}

bool LoginChannels::isStaff(const LoginChannel& channel, const std::string& user) {
    return text::equalsIgnoreCase(channel.owner, user) || listed(channel.admins, user) ||
           listed(channel.moderators, user);
}

std::optional<nlohmann::json> LoginChannels::answer(const std::string& command, const nlohmann::json& body,
                                                    const std::string& user) {
    static const std::vector<std::string> kCommands = {
        "channel_create", "channel_update",        "get_channel_info", "channel_subscribe",
        "channel_unsubscribe", "remove_channel",   "channel_admin_details", "get_blocked_ex",
        "get_muted_ex",   "get_trusted_ex",        "get_trusted"};
    if (std::find(kCommands.begin(), kCommands.end(), command) == kCommands.end()) return std::nullopt;
    const std::string name = textOf(body, "name");
    if (command == "channel_create" || command == "channel_update") {
        const bool creating = command == "channel_create";
        Json answer;
        std::optional<LoginChannel> changed;
        {
            std::lock_guard lock(mutex_);
            const auto found = channels_.find(name);
            if (creating)
                answer = create(name, body, user);
            else
                answer = found == channels_.end() ? error("not found") : update(found->second, body, user);
            if (!answer.contains("error")) changed = channels_[name];
        }
        if (changed) (creating ? created_ : updated_)(name, *changed, optionsOf(*changed));
        return answer;
    }
    std::lock_guard lock(mutex_);
    const auto found = channels_.find(name);
    if (found == channels_.end()) return error(command == "channel_subscribe" ? "invalid channel" : "not found");
    auto& channel = found->second;
    if (command == "get_channel_info") return info(channel);
    if (command == "channel_subscribe") {
        channel.subscribers.insert(user);
        return Json::object();
    }
    if (command == "channel_unsubscribe") {
        channel.subscribers.erase(user);
        return Json::object();
    }
    if (command == "remove_channel") {
        if (!text::equalsIgnoreCase(channel.owner, user)) return error("no permission");
        channels_.erase(found);
        return Json::object();
    }
    if (!isStaff(channel, user)) return error("no permission");
    if (command == "channel_admin_details")
        return Json{{"owner", channel.owner},
                    {"channel_readonly", channel.readOnly},
                    {"blocked", [&] {
                         Json names = Json::array();
                         for (const auto& entry : channel.blocked) names.push_back(entry.value("n", ""));
                         return names;
                     }()},
                    {"moderator", channel.moderators},
                    {"admin", channel.admins}};
    const auto entryName = [](const Json& entry) { return entry.value("n", std::string()); };
    if (command == "get_blocked_ex") return page(channel.blocked, body, "blocked", "users_blocked", entryName);
    if (command == "get_muted_ex") return page(channel.muted, body, "muted", "users_muted", entryName);
    std::vector<Json> trusted(channel.trusted.begin(), channel.trusted.end());
    if (command == "get_trusted_ex")
        return page(trusted, body, "trusted", "trusted_users", [](const Json& item) { return item.get<std::string>(); });
    return Json{{"trusted", channel.trusted}};
}

nlohmann::json LoginChannels::create(const std::string& name, const Json& body, const std::string& user) {
    if (!validName(name)) return error("invalid character");
    if (channels_.count(name) != 0) return error("duplicate name");
    LoginChannel channel;
    channel.owner = user;
    channel.description = textOf(body, "channel_description");
    channel.type = textOf(body, "type");
    channel.passhash = textOf(body, "passhash");
    channel.subscribers.insert(user);
    channels_[name] = std::move(channel);
    return Json::object();
}

nlohmann::json LoginChannels::update(LoginChannel& channel, const Json& body, const std::string& user) {
    const bool owner = text::equalsIgnoreCase(channel.owner, user);
    if (!owner && !listed(channel.admins, user)) return error("no permission");
    channel.description = textOf(body, "channel_description");
    channel.type = textOf(body, "type");
    // An admin's update keeps the password whatever it carries.
    if (owner && body.contains("passhash")) channel.passhash = textOf(body, "passhash");
    return Json::object();
}

nlohmann::json LoginChannels::info(const LoginChannel& channel) {
    return Json{{"channel_description", channel.description},
                {"subscribers", channel.subscribers.size()},
                {"owner", channel.owner},
                {"channel_options", optionsOf(channel)}};
}

nlohmann::json LoginChannels::page(const std::vector<Json>& entries, const Json& body, const char* listKey,
                                   const char* totalKey, const std::function<std::string(const Json&)>& nameOf) {
    const std::string filter = textOf(body, "filter");
    const bool exact = body.value("exact_match", false);
    std::vector<Json> matching;
    for (const auto& entry : entries) {
        const std::string name = nameOf(entry);
        const bool match = filter.empty() ||
                           (exact ? text::equalsIgnoreCase(name, filter)
                                  : text::foldCase(name).find(text::foldCase(filter)) != std::string::npos);
        if (match) matching.push_back(entry);
    }
    const auto offset = static_cast<size_t>(std::max<int64_t>(0, integerOf(body, "offset")));
    const int64_t limit = integerOf(body, "limit");
    Json items = Json::array();
    for (size_t i = offset; i < matching.size() && (limit <= 0 || static_cast<int64_t>(items.size()) < limit); ++i)
        items.push_back(matching[i]);
    return Json{{listKey, items}, {totalKey, matching.size()}};
}

}  // namespace tovik::testnet
