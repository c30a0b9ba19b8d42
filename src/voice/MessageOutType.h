#pragma once

#include <cstdint>

namespace tovik {

// The kind of an outgoing message.
enum MessageOutType : int32_t {
    MessageOutTypeLive = 0,     // streamed while it is recorded
    MessageOutTypeOffline = 1,  // recorded for later delivery
    MessageOutTypeRetry = 2,    // a stored message sent again; no recording
};

// Why an outgoing message failed; the hub reports each as its ClientErrorCode.
enum MessageOutError : int32_t {
    MessageOutErrorNone = 0,
    MessageOutErrorControlledAccess = 1,
    MessageOutErrorMicrophoneDevice = 2,
    MessageOutErrorUnknown = 3,
    MessageOutErrorOfflineLimit = 4,
    MessageOutErrorInboxFull = 5,
};

}  // namespace tovik
