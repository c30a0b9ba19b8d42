#include "control/ControlLineReader.h"

#include <set>

namespace tovik {

std::vector<std::string> ControlLineReader::opNames() const {
    std::vector<std::string> names;
    for (const auto& [name, entry] : ops_) names.push_back(name);
    return names;
}

void ControlLineReader::addOp(std::string name, Op op, double defaultGuardSeconds) {
    ops_[std::move(name)] = {std::move(op), defaultGuardSeconds};
}

namespace {

// The largest integer a double holds exactly; an id beyond it would come back rounded.
constexpr double kLargestExactId = 9007199254740992.0;

bool validId(const nlohmann::json& id) {
    if (id.is_string()) return true;
    if (!id.is_number()) return false;
    if (id.is_number_unsigned()) return id.get<uint64_t>() <= static_cast<uint64_t>(kLargestExactId);
    if (id.is_number_integer()) {
        const auto value = id.get<int64_t>();
        return value >= -static_cast<int64_t>(kLargestExactId) && value <= static_cast<int64_t>(kLargestExactId);
    }
    const double value = id.get<double>();
    return value >= -kLargestExactId && value <= kLargestExactId;
}

// A line read as the envelope sees it: the request, its top-level "id" (also
// when the line breaks off later) and a member named twice at the top.
struct Envelope {
    nlohmann::json request;
    nlohmann::json id;
    bool hasId = false;
    std::string twice;
};

Envelope readEnvelope(const std::string& line) {
    Envelope envelope;
    std::set<std::string> keys;
    bool idIsNext = false;
    envelope.request = nlohmann::json::parse(
        line,
        [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
            using Event = nlohmann::json::parse_event_t;
            if (depth != 1) return true;
            if (event == Event::key) {
                const auto& key = parsed.get_ref<const std::string&>();
                if (!keys.insert(key).second && envelope.twice.empty()) envelope.twice = key;
                idIsNext = key == "id" && !envelope.hasId;
                return true;
            }
            if (idIsNext) {
                envelope.hasId = true;
                // An object or array as id starts here; it is kept as null, no valid id.
                if (event == Event::value) envelope.id = parsed;
                idIsNext = false;
            }
            return true;
        },
        false);
    return envelope;
}

}  // namespace

ControlLineReader::Handled ControlLineReader::handle(const std::string& line,
                                                     const ControlReply::Writer& writer) const {
    const auto envelope = readEnvelope(line);
    const bool idValid = envelope.hasId && validId(envelope.id);
    Handled handled{std::make_shared<ControlReply>(idValid ? envelope.id : nlohmann::json(), writer)};
    if (envelope.hasId && !idValid) {
        handled.reply->fail("\"id\" must be a number within 2^53 or a text");
        return handled;
    }
    const auto& request = envelope.request;
    if (!request.is_object()) {
        handled.reply->fail("not a JSON object");
        return handled;
    }
    if (!envelope.twice.empty()) {
        handled.reply->fail("\"" + envelope.twice + "\" given twice; \"id\" and \"op\" are the request's own, " +
                            "an op's own identifiers have names of their own (\"picture\")");
        return handled;
    }
    const auto name = text(request, "op");
    if (!name) {
        handled.reply->fail("no \"op\" text");
        return handled;
    }
    const auto entry = ops_.find(*name);
    if (entry == ops_.end()) {
        handled.reply->fail("unknown op " + *name);
        return handled;
    }
    handled.guardSeconds = entry->second.defaultGuardSeconds;
    if (request.contains("timeout")) {
        const auto guard = number(request, "timeout");
        if (!guard || !(*guard >= 0 && *guard <= kLongestGuardSeconds)) {
            handled.reply->fail("\"timeout\" must be seconds, 0 to " +
                                std::to_string(static_cast<int>(kLongestGuardSeconds)));
            return handled;
        }
        handled.guardSeconds = *guard;
    }
    entry->second.op(request, handled.reply);
    return handled;
}

std::optional<std::string> ControlLineReader::text(const nlohmann::json& request, const char* key) {
    const auto it = request.find(key);
    if (it == request.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<double> ControlLineReader::number(const nlohmann::json& request, const char* key) {
    const auto it = request.find(key);
    if (it == request.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

std::optional<int64_t> ControlLineReader::integer(const nlohmann::json& request, const char* key) {
    const auto it = request.find(key);
    if (it == request.end() || !it->is_number_integer()) return std::nullopt;
    if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
    return it->get<int64_t>();
}

std::optional<bool> ControlLineReader::flag(const nlohmann::json& request, const char* key) {
    const auto it = request.find(key);
    if (it == request.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

}  // namespace tovik
