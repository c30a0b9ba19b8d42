#pragma once

#include "control/ControlReply.h"
#include "hub/events/Event.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tovik {

// The control's listener on the event bus: writes every event as one line
// (controlEventJson) and answers the control's waits. Events not yet taken by a
// wait are kept (the newest kBacklog), so a wait also finds an event that came
// before it was asked for: a wait takes the kept events up to the first match,
// or, when none matches, waits for the next match.
//
// Main thread only, where the bus delivers events and the control's ops run.
class ControlEventWriter : public EventListener {
public:
    static constexpr size_t kBacklog = 1000;
    // Event numbers run from 0 to a few hundred; names are looked up among them.
    static constexpr int kHighestEventType = 1000;

    // What a wait waits for: an event type and, when given, its error code.
    struct Match {
        int type = 0;
        std::optional<int> errorCode;
        bool matches(const nlohmann::ordered_json& event) const;
    };

    explicit ControlEventWriter(ControlReply::Writer writer) : writer_(std::move(writer)) {}

    void onEvent(const std::shared_ptr<const Event>& event) override;

    // Answers the reply {"ok":true,"event":{...}} with the first kept or coming
    // event that matches. Several waits may be open at once; a coming event
    // answers the oldest open one it matches.
    void wait(Match match, std::shared_ptr<ControlReply> reply);

    // An event type from its name as written, or from its number.
    static std::optional<int> typeOf(const nlohmann::json& nameOrNumber);

private:
    const ControlReply::Writer writer_;
    std::deque<nlohmann::ordered_json> kept_;
    std::vector<std::pair<Match, std::shared_ptr<ControlReply>>> waiting_;
};

}  // namespace tovik
