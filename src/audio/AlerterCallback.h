#pragma once

namespace tovik {

// A waiter for the end of an alert sound (the voice engine before playing or
// recording). Called once per play, on the alert's own queue: hand the work on.
class AlerterCallback {
public:
    virtual ~AlerterCallback() = default;
    virtual void onAlertCompleted() = 0;
};

}  // namespace tovik
