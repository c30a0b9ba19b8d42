#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tovik {

// Cuts the control's input into lines as its bytes come, in time linear in the
// input: each byte is looked at once. A line holds at most kLongestLine bytes
// (its line break not counted); a longer one is dropped as soon as it passes the
// bound and reported once its end comes, so it is never held whole.
//
// One caller at a time.
class ControlLineSplitter {
public:
    static constexpr size_t kLongestLine = 1024 * 1024;

    struct Line {
        std::string text;
        // The line was longer than kLongestLine; text is empty.
        bool tooLong = false;
        bool operator==(const Line&) const = default;
    };

    // The lines that chunk completes, in order.
    std::vector<Line> append(std::string_view chunk);
    // At the end of the input: the last line when it had no line break.
    std::vector<Line> finish();

    // The error reply's text for a line that was too long.
    static std::string tooLongError();

private:
    void take(std::string_view piece);

    std::string current_;
    bool skipping_ = false;
};

}  // namespace tovik
