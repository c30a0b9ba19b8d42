#include "control/ControlEventWriter.h"

#include "control/ControlEventJson.h"

namespace tovik {

bool ControlEventWriter::Match::matches(const nlohmann::ordered_json& event) const {
    return event.value("type", -1) == type && (!errorCode || event.value("errorCode", 0) == *errorCode);
}

void ControlEventWriter::onEvent(const std::shared_ptr<const Event>& event) {
    if (!event) return;
    auto json = controlEventJson(*event);
    writer_(ControlReply::line(json));
    // Waits ended otherwise (their guard, the end of the input) are let go.
    std::erase_if(waiting_, [](const auto& waiting) { return waiting.second->answered(); });
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
        if (!it->first.matches(json)) continue;
        kept_.clear();
        const auto reply = std::move(it->second);
        waiting_.erase(it);
        reply->succeed({{"event", std::move(json)}});
        return;
    }
    kept_.push_back(std::move(json));
    if (kept_.size() > kBacklog) kept_.pop_front();
}

void ControlEventWriter::wait(Match match, std::shared_ptr<ControlReply> reply) {
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if (!match.matches(*it)) continue;
        const auto found = std::move(*it);
        kept_.erase(kept_.begin(), it + 1);
        reply->succeed({{"event", found}});
        return;
    }
    waiting_.emplace_back(match, std::move(reply));
}

std::optional<int> ControlEventWriter::typeOf(const nlohmann::json& nameOrNumber) {
    if (nameOrNumber.is_number_integer()) {
        const auto number = nameOrNumber.get<int64_t>();
        if (number < 0 || number > kHighestEventType) return std::nullopt;
        return static_cast<int>(number);
    }
    if (!nameOrNumber.is_string()) return std::nullopt;
    const auto name = nameOrNumber.get<std::string>();
    for (int type = 0; type <= kHighestEventType; ++type)
        if (controlEventName(type) == name) return type;
    return std::nullopt;
}

}  // namespace tovik
