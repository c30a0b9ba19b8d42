#include "operations/ServerListPages.h"

#include "foundation/JsonHelper.h"
#include "foundation/Text.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"

#include <algorithm>
#include <limits>

namespace tovik {

namespace {

using nlohmann::json;

std::string textOf(const json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The channel keeps its totals as int: a larger count from the server is held at the end of that range.
int totalOf(const json& answer, const char* key) {
    const int64_t total = answer.is_object() ? JsonHelper::integerForKey(answer, key, 0) : 0;
    return static_cast<int>(std::clamp<int64_t>(total, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

const json& arrayOf(const json& object, const char* key) {
    static const json empty = json::array();
    if (!object.is_object()) return empty;
    const auto it = object.find(key);
    return it != object.end() && it->is_array() ? *it : empty;
}

// One blocked or muted entry of an answer: the release time is -1 for no end.
struct ModerationItem {
    std::string user, by;
    double time = 0, release = -1;
    bool released() const { return release != -1 && release < kit::Clock::now(); }
};

ModerationItem itemOf(const json& entry) {
    ModerationItem item;
    if (!entry.is_object()) return item;
    item.user = textOf(entry, "n");
    item.by = textOf(entry, "m");
    const auto t = entry.find("t");
    item.time = t != entry.end() && t->is_number() ? t->get<double>() : kit::Clock::now();
    const auto r = entry.find("r");
    if (r != entry.end() && r->is_number()) item.release = r->get<double>();
    return item;
}

// The entries of a blocked or muted page that are still in force.
template <class Entry>
ServerListPages::Moderated<Entry> moderated(const json& answer, const char* items, const char* total,
                                            const char* worker) {
    ServerListPages::Moderated<Entry> page;
    page.total = totalOf(answer, total);
    for (const auto& raw : arrayOf(answer, items)) {
        const auto item = itemOf(raw);
        if (!item.user.empty() && item.released())
            TLOG_ERROR("[QC] {} - Skipping {} already released from block", worker, item.user);
        if (item.user.empty() || item.released()) {
            TLOG_ERROR("[QC] {} - Missing user", worker);
            continue;
        }
        auto entry = Entry::initWithUser(item.user, item.by, item.time);
        entry->setReleaseTime(item.release);
        page.entries.push_back(std::move(entry));
    }
    return page;
}

}  // namespace

ServerListPages::Moderated<BlockedUserEntry> ServerListPages::blocked(const json& answer) {
    auto page = moderated<BlockedUserEntry>(answer, "blocked", "users_blocked", "doGetBlockedChannelUsers");
    // The entries still in force, so that a page of released blocks reads as empty.
    page.total = static_cast<int>(std::min<size_t>(page.entries.size(), std::numeric_limits<int>::max()));
    return page;
}

ServerListPages::Moderated<MutedUserEntry> ServerListPages::muted(const json& answer) {
    return moderated<MutedUserEntry>(answer, "muted", "users_muted", "doGetMutedChannelUsers");
}

ServerListPages::Trusted ServerListPages::trusted(const json& answer) {
    Trusted page;
    page.total = totalOf(answer, "trusted_users");
    const auto& items = arrayOf(answer, "trusted");
    for (const auto& item : items) {
        const std::string name = item.is_string() ? item.get<std::string>() : std::string();
        if (name.empty()) {
            TLOG_ERROR("[QC] doGetTrustedChannelUsers - Missing user");
            continue;
        }
        page.names.push_back(name);
    }
    if (page.total == 0) page.total = static_cast<int>(std::min<size_t>(items.size(), std::numeric_limits<int>::max()));
    return page;
}

bool ServerListPages::blocks(const json& answer, const std::string& user) {
    // An exact search names the user alone: any other answer is no proof of a block.
    const auto& entries = arrayOf(answer, "blocked");
    if (entries.size() != 1) return false;
    const auto item = itemOf(entries.front());
    if (!text::equalsIgnoreCase(item.user, user)) return false;
    if (!item.released()) return true;
    TLOG_ERROR("[QC] doIsUserBlockedOnServer - Skipping {} already released from block", user);
    return false;
}

}  // namespace tovik
