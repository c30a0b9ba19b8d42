#pragma once

#include <string>

namespace tovik {

// Receives the in-memory log's new lines, on the main thread, one formatted line
// (LocalLogLine) at a time.
class LocalLogListener {
public:
    virtual ~LocalLogListener() = default;
    virtual void onLogMessage(const std::string& line) = 0;
};

}  // namespace tovik
