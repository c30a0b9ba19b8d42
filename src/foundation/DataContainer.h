#pragma once

#include <cstdint>

namespace tovik {

// A mutable box for one boolean or one integer: a callee sets it to report back to
// its caller (an out-parameter), or it boxes an integer. Not locked: the caller and
// callee share it on one thread.
class DataContainer {
public:
    explicit DataContainer(bool value) : boolValue_(value) {}
    explicit DataContainer(int32_t value) : intValue_(value) {}

    bool boolValue() const { return boolValue_; }
    void setBoolValue(bool value) { boolValue_ = value; }
    int32_t intValue() const { return intValue_; }
    void setIntValue(int32_t value) { intValue_ = value; }

private:
    bool boolValue_ = false;
    int32_t intValue_ = 0;
};

}  // namespace tovik
