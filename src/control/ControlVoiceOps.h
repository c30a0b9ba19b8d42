#pragma once

#include "control/ControlLineReader.h"
#include "control/ControlReply.h"

#include <memory>

namespace tovik {

class TovikClient;

// The voice ops of the client's control:
//   "talk"     presses push-to-talk to the listed "user" (or "channel"), answered
//              once the engine took it up: ok with the "contact" when its message
//              goes out, else an error with the reason (signed out, no presence of
//              the user yet, a message still being sent, the engine let it go)
//   "release"  lets go: ends the message being sent (an error when none is)
// and the audio timeline's event lines, written as they happen:
//   {"event":"audio_in_start","monotonic":s}   the virtual microphone's timeline began
//   {"event":"audio_out_segment","file":path,"monotonic":s}  an output segment was
//                                      written; s is the time of its first sample
// Times are kit::Clock::monotonic seconds, each with its "wallTime" in ISO 8601.
// Main thread, as every op; the event lines are written from the main run loop.
void addVoiceOps(ControlLineReader& reader, const std::shared_ptr<TovikClient>& hub, ControlReply::Writer writer);
// Whether the engine still has a message of ours under way (begun, connecting or
// sending its last audio): a "talk" now is refused.
bool messageUnderWay(const TovikClient& hub);

}  // namespace tovik
