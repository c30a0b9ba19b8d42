#pragma once

#include "control/ControlLineReader.h"

#include <memory>

namespace tovik {

class Contact;
class TovikClient;

// Ops of the client's control that act as the user does on the contacts and the
// history, one function each:
//   "select"   makes the listed "user" or "channel" the active contact; without
//              either, answers the active one ("active": its name, or null; for a
//              channel also whether the user is "muted" in it and whether it is
//              "online")
//   "accept"   accepts the waiting contact request of "username" (adds the user
//              as authorized), or the waiting invitation to "channel" (adds the
//              channel, with the invitation's hash); an error when none waits
//   "history"  writes each entry of the open history as one line
//              {"event":"history_entry","kind","incoming","contact","time" (seconds
//              since 1970), "wallTime" (the same in ISO 8601),
//              "status", and "duration_ms" or "text"}, oldest first, then answers their
//              "count"; with "user" or "channel" only that contact's entries;
//              with "enable" true or false turns the settings' history switch
//              and answers once the history is open or closed
//   "profile"  answers the stored profile of "user" ("profile": its "name",
//              "fullName", "location", "website", "about", "pictureUrl",
//              "thumbnailUrl" and "voiceUrl", or null when none is stored); with
//              "fetch" true it first asks the profile server for it again, whose
//              answer is stored later with EVENT_PROFILELIST_UPATED
// Main thread, as every op.
void addSelectOp(ControlLineReader& reader, const std::shared_ptr<TovikClient>& hub);
void addAcceptOp(ControlLineReader& reader, const std::shared_ptr<TovikClient>& hub);
void addHistoryOp(ControlLineReader& reader, const std::shared_ptr<TovikClient>& hub, ControlReply::Writer writer);
void addProfileOp(ControlLineReader& reader, const std::shared_ptr<TovikClient>& hub);

// The op, run only while the hub is signed in; refused otherwise with the reason,
// since then it could take no effect.
ControlLineReader::Op signedInOnly(std::shared_ptr<TovikClient> hub, ControlLineReader::Op op);

// The contact that the request's "user" or "channel" names in the hub's list.
// Absent with a failed reply when it names none, both or one not listed; nullptr
// when it names neither and that is allowed.
std::optional<std::shared_ptr<Contact>> listedContact(const nlohmann::json& request, const TovikClient& hub,
                                                      const std::shared_ptr<ControlReply>& reply, bool optional);

}  // namespace tovik
