#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace tovik {

class Event;

// An event as the control writes it: {"event": its name, "type", "errorCode",
// "wallTime" (ISO 8601, UTC, of kit::Clock::now), "monotonic" (kit::Clock's
// seconds)} and what its kind adds: the "reconnecting" and "soft" flags of the
// sign-in and sign-out milestones, the "seconds" of a countdown, the
// "errorMessage" and "errorText" of an error, the "infoType", "message" (its key)
// and "text" (its words) of progress, the "command" and "picture" of a picture's
// step, the "toastType" and shown "text" of a toast, the "visualType", "contact"
// and "text" of a visual reaction (a status-bar message among them), the
// "contact", "from", "text", "level", "history" and "sent" of a text alert, how
// many history entries a history change "added", "deleted" and "changed", the
// "contacts" (names) of a contact change or of a search's finds, and the "contact" of any event about one.
nlohmann::ordered_json controlEventJson(const Event& event);

// The name controlEventJson gives the event type: its log name, else the name of
// what the number announces, else "EVENT_<number>".
std::string controlEventName(int type);

// Seconds since 1970 as ISO 8601 in UTC with milliseconds ("2026-01-02T03:04:05.678Z").
std::string controlWallTime(double secondsSince1970);
// The wall time of a kit::Clock monotonic instant.
std::string controlWallTimeOfMonotonic(double monotonic);

}  // namespace tovik
