#pragma once

namespace tovik::kit {

// Whether a screen reader is speaking the interface. The desktop build has no
// screen reader of its own, so the answer is what the application set (false
// until then). Safe from any thread.
class ScreenReader {
public:
    static bool isRunning();
    static void setRunning(bool running);
};

}  // namespace tovik::kit
