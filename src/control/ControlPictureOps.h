#pragma once

#include "control/ControlLineReader.h"

#include <memory>

namespace tovik {

class TovikClient;

// The picture ops of the client's control:
//   "picture"  sends the picture in "file" (PNG or JPEG) to the listed "user" or
//              "channel"; the reply names the picture's local id, "picture"
//   "review"   a moderator's verdict on the channel picture "picture": "approve" true
//              or false
// Their progress arrives as events. Main thread, as every op.
void addPictureOps(ControlLineReader& reader, const std::shared_ptr<TovikClient>& hub);

}  // namespace tovik
