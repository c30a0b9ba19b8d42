#pragma once

#include "kit/log/Log.h"

#include <string>

namespace tovik {

// Formats one log message as a LocalLogLine: the level prefix ("[E] ", "[W] ", "[I] ",
// "[D] ", "[V] ", or "" for any other flag), a blank, the local time as
// "HH:mm:ss:SSS", a blank, the text, and a line feed unless the text ends with one.
// Any thread may call it.
class LocalLogFormatterDefault {
public:
    std::string formatLogMessage(const kit::log::Message& message) const;
};

}  // namespace tovik
