#include "control/ControlLineReader.h"

namespace tovik {

void ControlLineReader::addOp(std::string name, Op op, double defaultGuardSeconds) {
    ops_[std::move(name)] = {std::move(op), defaultGuardSeconds};
}

ControlLineReader::Handled ControlLineReader::handle(const std::string& line,
                                                     const ControlReply::Writer& writer) const {
    const auto request = nlohmann::json::parse(line, nullptr, false);
    nlohmann::json id;
    if (request.is_object()) {
        const auto it = request.find("id");
        if (it != request.end() && (it->is_number() || it->is_string())) id = *it;
    }
    Handled handled{std::make_shared<ControlReply>(id, writer)};
    if (!request.is_object()) {
        handled.reply->fail("not a JSON object");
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
