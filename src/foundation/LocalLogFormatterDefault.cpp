#include "foundation/LocalLogFormatterDefault.h"

#include <cmath>
#include <ctime>

namespace tovik {
namespace {

const char* prefixOf(int flag) {
    switch (flag) {
        case kit::log::Error: return "[E] ";
        case kit::log::Warning: return "[W] ";
        case kit::log::Info: return "[I] ";
        case kit::log::Debug: return "[D] ";
        case kit::log::Verbose: return "[V] ";
        default: return "";
    }
}

// "HH:mm:ss:SSS" of a time in seconds since 1970, in the local time zone.
std::string localTimeOfDay(double timestamp) {
    auto milliseconds = static_cast<int64_t>(std::llround(timestamp * 1000.0));
    int64_t seconds = milliseconds / 1000;
    int64_t millisecondPart = milliseconds % 1000;
    if (millisecondPart < 0) {
        millisecondPart += 1000;
        seconds -= 1;
    }
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&time, &local);
    return fmt::format("{:02}:{:02}:{:02}:{:03}", local.tm_hour, local.tm_min, local.tm_sec, millisecondPart);
}

}  // namespace

std::string LocalLogFormatterDefault::formatLogMessage(const kit::log::Message& message) const {
    std::string line = fmt::format("{} {} {}", prefixOf(message.flag), localTimeOfDay(message.timestamp), message.text);
    if (!line.ends_with('\n')) line += '\n';
    return line;
}

}  // namespace tovik
