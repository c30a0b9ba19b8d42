#pragma once

#include <string>
#include <vector>

namespace tovik::kit {

// Whether a screen reader is speaking the interface, and what the application
// tells it. The desktop build has no screen reader of its own, so the answer is
// what the application set (false until then), and the notices are kept, the
// latest kKeptNotices in order, for tests and the window to read. Safe from any
// thread.
class ScreenReader {
public:
    static constexpr size_t kKeptNotices = 100;
    // Announcement: a text to speak; PageScrolled: a text saying where a page
    // scroll ended; ScreenChanged and LayoutChanged: the interface changed.
    enum class Notice { Announcement, PageScrolled, ScreenChanged, LayoutChanged };
    struct Posted {
        Notice notice;
        std::string text;
        bool operator==(const Posted&) const = default;
    };

    static bool isRunning();
    static void setRunning(bool running);

    static void post(Notice notice, const std::string& text = {});
    // Oldest first.
    static std::vector<Posted> posted();
    static void clearPosted();
};

}  // namespace tovik::kit
