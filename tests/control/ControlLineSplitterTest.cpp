// The control's lines cut from the bytes as they come: breaks anywhere in a
// chunk, a last line without its break, and the bound of a line.
#include "control/ControlLineSplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovik {
namespace {

using Line = ControlLineSplitter::Line;
constexpr size_t kBound = ControlLineSplitter::kLongestLine;

// Each case feeds its chunks in order and then calls finish(), which hands out a last line that
// had no break.
TEST(ControlLineSplitter, CutsLinesAcrossChunksAndRefusesOnlyThosePastTheBound) {
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<Line> lines;
    };
    const std::string atBound(kBound, 'a');
    // The break does not count towards the bound: kBound bytes and a break pass, one byte more
    // gives an empty line marked tooLong. However many bytes follow, they belong to that one
    // refused line, and the line after the next break is whole again.
    const std::vector<Case> cases = {
        {"one chunk, two lines", {"ab\ncd\n"}, {{"ab", false}, {"cd", false}}},
        {"a line over three chunks", {"a", "b", "c\n"}, {{"abc", false}}},
        {"empty lines stay", {"\n\nx\n"}, {{"", false}, {"", false}, {"x", false}}},
        {"the last line needs no break", {"ab\ncd"}, {{"ab", false}, {"cd", false}}},
        {"a line at the bound", {atBound + "\n"}, {{atBound, false}}},
        {"one byte past it", {atBound + "b\nnext\n"}, {{"", true}, {"next", false}}},
        {"past it over chunks, then a line", {atBound, "b", std::string(3 * kBound, 'c'), "\nnext\n"},
         {{"", true}, {"next", false}}},
        {"past it without a break at the end", {atBound + "b"}, {{"", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ControlLineSplitter splitter;
        std::vector<Line> lines;
        for (const auto& chunk : c.chunks)
            for (auto& line : splitter.append(chunk)) lines.push_back(std::move(line));
        for (auto& line : splitter.finish()) lines.push_back(std::move(line));
        EXPECT_EQ(lines.size(), c.lines.size());
        // The size check above does not stop the test, so the shorter length keeps the index
        // within both lists.
        for (size_t i = 0; i < std::min(lines.size(), c.lines.size()); ++i) {
            EXPECT_EQ(lines[i].tooLong, c.lines[i].tooLong) << i;
            // Compared as a bool, so a failure does not print a text of kBound bytes.
            EXPECT_TRUE(lines[i].text == c.lines[i].text) << i;
        }
    }
}

}  // namespace
}  // namespace tovik
