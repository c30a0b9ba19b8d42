#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace tovik {

class Event;

// An event as the control writes it: {"event": its log name (or "EVENT_<number>"
// for a number without one), "type", "errorCode"} and what its kind adds: the
// "reconnecting" and "soft" flags of the sign-in and sign-out milestones, the
// "seconds" of a countdown, the "errorMessage" and "errorText" of an error, the
// "infoType" and "message" of progress, the "command" and "id" of a picture's step,
// the "toastType" and shown "text" of a toast, the "visualType", "contact" and
// "text" of a visual reaction (a status-bar message among them), and how many
// history entries a history change "added", "deleted" and "changed".
nlohmann::ordered_json controlEventJson(const Event& event);

// The name controlEventJson gives the event type.
std::string controlEventName(int type);

}  // namespace tovik
