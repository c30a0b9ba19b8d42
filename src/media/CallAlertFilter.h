#pragma once

namespace tovik {

// The filter of repeated text alerts; an alert counts as a repeat for timeout
// seconds. So far only its window.
class CallAlertFilter {
public:
    explicit CallAlertFilter(int timeout) : timeout_(timeout) {}

    int timeout() const { return timeout_; }

private:
    const int timeout_;
};

}  // namespace tovik
