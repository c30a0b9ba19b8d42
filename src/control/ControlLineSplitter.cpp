/*
 * Turns raw chunks of input into complete lines: append feeds each piece to take and emits a line
 * at every '\n', and finish flushes what is left. The unfinished line and the skipping flag carry
 * over between calls, so chunks must come in input order.
 */
#include "control/ControlLineSplitter.h"

#include <cstring>

namespace tovik {

std::vector<ControlLineSplitter::Line> ControlLineSplitter::append(std::string_view chunk) {
    std::vector<Line> lines;
    while (!chunk.empty()) {
        const auto* end = static_cast<const char*>(std::memchr(chunk.data(), '\n', chunk.size()));
        const size_t length = end ? static_cast<size_t>(end - chunk.data()) : chunk.size();
        take(chunk.substr(0, length));
        if (!end) break;
        chunk.remove_prefix(length + 1);
        lines.push_back(skipping_ ? Line{{}, true} : Line{std::move(current_), false});
        // A moved-from string has unspecified content, so it is emptied before the next line
        // starts.
        current_.clear();
        skipping_ = false;
    }
    return lines;
}

std::vector<ControlLineSplitter::Line> ControlLineSplitter::finish() {
    std::vector<Line> lines;
    if (skipping_) lines.push_back({{}, true});
    else if (!current_.empty()) lines.push_back({std::move(current_), false});
    current_.clear();
    skipping_ = false;
    return lines;
}

std::string ControlLineSplitter::tooLongError() {
    return "line longer than " + std::to_string(kLongestLine) + " bytes (1 MiB), skipped to its end";
}

void ControlLineSplitter::take(std::string_view piece) {
    if (skipping_) return;
    // The bound is inclusive: with 1048570 bytes held, a piece of 6 still fits, while one of 7
    // starts the skipping.
    if (current_.size() + piece.size() > kLongestLine) {
        skipping_ = true;
        // Gives the memory back: the rest of the line is not kept.
        std::string().swap(current_);
        return;
    }
    current_.append(piece);
}

}  // namespace tovik
